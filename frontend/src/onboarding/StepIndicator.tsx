import { Check } from "lucide-react";
import { Fragment } from "react";

/** `currentStep` is 1-based. */
export function StepIndicator({ currentStep, totalSteps, labels }: { currentStep: number; totalSteps: number; labels: string[] }) {
  return (
    <ol className="step-indicator" aria-label={`Step ${currentStep} of ${totalSteps}`}>
      {Array.from({ length: totalSteps }, (_, i) => {
        const n = i + 1;
        const state = n < currentStep ? "done" : n === currentStep ? "current" : "todo";
        return (
          <Fragment key={n}>
            <li className={`step-indicator__step is-${state}`} aria-current={state === "current" ? "step" : undefined}>
              <span className="step-indicator__circle">{state === "done" ? <Check size={14} strokeWidth={3} /> : n}</span>
              <span className="step-indicator__label">{labels[i]}</span>
            </li>
            {n < totalSteps && <li className={`step-indicator__line${n < currentStep ? " is-done" : ""}`} aria-hidden="true" />}
          </Fragment>
        );
      })}
    </ol>
  );
}
