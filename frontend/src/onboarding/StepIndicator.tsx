import { Check, Minus } from "lucide-react";
import { Fragment } from "react";

/**
 * `currentStep` is 1-based and, like `totalSteps`, counts the steps taken;
 * `labels` names every step shown, and `skipped` marks those the business does
 * not take, shown in place without a number.
 */
export function StepIndicator({ currentStep, totalSteps, labels, skipped = [] }: {
  currentStep: number;
  totalSteps: number;
  labels: string[];
  skipped?: boolean[];
}) {
  let n = 0;
  return (
    <ol className="step-indicator" aria-label={`Step ${currentStep} of ${totalSteps}`}>
      {labels.map((label, i) => {
        const skip = skipped[i] === true;
        if (!skip) n += 1;
        const state = skip ? "skipped" : n < currentStep ? "done" : n === currentStep ? "current" : "todo";
        return (
          <Fragment key={label}>
            <li className={`step-indicator__step is-${state}`} aria-current={state === "current" ? "step" : undefined}>
              <span className="step-indicator__circle">
                {state === "done" ? <Check size={14} strokeWidth={3} /> : skip ? <Minus size={14} aria-hidden="true" /> : n}
              </span>
              <span className="step-indicator__label">{label}</span>
              {skip && <span className="visually-hidden"> (not needed)</span>}
            </li>
            {/* The line after a step is done once the user is past it. */}
            {i < labels.length - 1 && <li className={`step-indicator__line${n < currentStep ? " is-done" : ""}`} aria-hidden="true" />}
          </Fragment>
        );
      })}
    </ol>
  );
}
