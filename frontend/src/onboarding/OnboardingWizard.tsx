// "/onboarding": the steps a new business goes through once before the rest
// of the application opens. Each answer is written as its step is left
// forwards; failures never hold the user up.
import { LogOut } from "lucide-react";
import { useMemo, useRef, useState } from "react";
import { call } from "../ipc/commands";
import { useUserName } from "../dashboard/useUserName";
import { signOutSession } from "../session/session";
import { Spinner } from "../ui/Spinner";
import { AwardStep } from "./AwardStep";
import { CountryStep } from "./CountryStep";
import { DataSourceStep } from "./DataSourceStep";
import { MeetStep } from "./MeetStep";
import { saveAssistant, saveAward, saveCompletion, saveCountry } from "./saves";
import { StepIndicator } from "./StepIndicator";
import {
  indicatorStepsFor,
  initialOnboardingData,
  mergeAnswers,
  mergeCountryAnswers,
  nextStepId,
  onboardingStepsFor,
  previousStepId,
  type OnboardingData,
  type StepId,
} from "./steps";
import "./onboarding.css";
import { Modal } from "../ui/Modal";

export function OnboardingWizard({ onComplete }: { onComplete: () => void }) {
  const userName = useUserName();
  const [data, setData] = useState<OnboardingData>(initialOnboardingData);
  const [step, setStep] = useState<StepId>("country");
  const [confirmLogout, setConfirmLogout] = useState(false);
  const [loggingOut, setLoggingOut] = useState(false);
  const completed = useRef(false);

  const steps = useMemo(() => onboardingStepsFor(data.country), [data.country]);
  // The indicator lists every step from the first on; the position counts the steps taken.
  const shownSteps = useMemo(() => indicatorStepsFor(data.country), [data.country]);
  const takenSteps = shownSteps.filter((s) => !s.skipped);
  const position = takenSteps.findIndex((s) => s.id === step) + 1;

  const merge = (partial: Partial<OnboardingData>) => setData((d) => mergeAnswers(d, partial));
  const mergeCountry = (partial: Partial<OnboardingData>) => setData((d) => mergeCountryAnswers(d, partial));
  const goNext = () => {
    const next = nextStepId(steps, step);
    if (next) setStep(next);
  };
  const goBack = () => {
    const previous = previousStepId(steps, step);
    if (previous) setStep(previous);
  };

  const finish = async () => {
    if (completed.current) return;
    completed.current = true;
    await saveCompletion(data);
    onComplete();
  };

  const logOut = async () => {
    setLoggingOut(true);
    try {
      await call("sign_out_clear_all_data");
      await signOutSession();
      window.location.reload();
    } catch {
      setLoggingOut(false);
    }
  };

  return (
    <main className="wizard">
      <div className="wizard__top">
        <button type="button" className="link-button wizard__logout" onClick={() => setConfirmLogout(true)}>
          <LogOut size={15} aria-hidden="true" />
          Log out
        </button>
      </div>
      <div className="wizard__column">
        <div className="wizard__brand">
          <img src="/vantrel.svg" alt="" width={44} height={44} />
          <span className="wizard__wordmark">Vantrel</span>
        </div>
        <StepIndicator
          currentStep={position}
          totalSteps={takenSteps.length}
          labels={shownSteps.map((s) => s.label)}
          skipped={shownSteps.map((s) => s.skipped)}
        />
        {step === "country" && (
          <CountryStep
            data={data}
            userName={userName}
            onChange={mergeCountry}
            onNext={async () => {
              await saveCountry(data);
              // The second entry of the list for the country just saved.
              setStep(onboardingStepsFor(data.country)[1].id);
            }}
          />
        )}
        {step === "award" && (
          <AwardStep
            data={data}
            onChange={merge}
            onBack={() => setStep("country")}
            onNext={async () => {
              await saveAward(data);
              goNext();
            }}
          />
        )}
        {step === "meet-kavel" && (
          <MeetStep
            data={data}
            onChange={merge}
            onBack={goBack}
            onNext={async () => {
              await saveAssistant(data);
              goNext();
            }}
          />
        )}
        {step === "xero" && <DataSourceStep onBack={goBack} onFinish={() => void finish()} />}
      </div>

      {confirmLogout && (
        <Modal
          title="Log out?"
          className="modal modal--narrow"
          dismissible={!loggingOut}
          closeOnBackdrop={false}
          onClose={() => setConfirmLogout(false)}
        >
          <p className="modal__text">
            Your onboarding progress will not be saved. You'll need to start over when you sign back in.
          </p>
          <div className="modal__actions modal__actions--center">
            <button type="button" className="btn btn--secondary" onClick={() => setConfirmLogout(false)}>Cancel</button>
            <button type="button" className="btn btn--danger" disabled={loggingOut} onClick={() => void logOut()}>
              {loggingOut ? (
                <>
                  <Spinner size={14} />
                  Logging out...
                </>
              ) : (
                "Log out"
              )}
            </button>
          </div>
        </Modal>
      )}
    </main>
  );
}
