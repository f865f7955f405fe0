import { AuthPlaceholder } from "../ui/ScreenPlaceholder";

export function ResetPasswordPage() {
  return <AuthPlaceholder title="Set new password" subtitle="Choose a new password for your account" />;
}
