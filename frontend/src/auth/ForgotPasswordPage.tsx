import { AuthPlaceholder } from "../ui/ScreenPlaceholder";

export function ForgotPasswordPage() {
  return <AuthPlaceholder title="Reset password" subtitle="We'll send you a reset link" />;
}
