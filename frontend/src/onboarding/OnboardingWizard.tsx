import { AuthPlaceholder } from "../ui/ScreenPlaceholder";

export function OnboardingWizard({ onComplete }: { onComplete: () => void }) {
  return (
    <AuthPlaceholder title="Where is your business based?" subtitle="This helps us tailor your experience.">
      <button type="button" className="btn btn--primary btn--block" onClick={onComplete}>
        Continue
      </button>
    </AuthPlaceholder>
  );
}
