import { AuthPlaceholder } from "../ui/ScreenPlaceholder";

export function EmailConfirmationPage() {
  return <AuthPlaceholder title="Waiting for confirmation" subtitle="Click the link in your email. Vantrel will detect it automatically." />;
}
