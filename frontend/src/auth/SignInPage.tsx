import { AuthPlaceholder } from "../ui/ScreenPlaceholder";

export function SignInPage() {
  return <AuthPlaceholder title="Welcome back" subtitle="Sign in to Vantrel" />;
}
