import { AuthPlaceholder } from "../ui/ScreenPlaceholder";

export function SignUpPage() {
  return <AuthPlaceholder title="Create your account" subtitle="Get started with Vantrel" />;
}
