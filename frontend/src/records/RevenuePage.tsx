import { TrendingUp } from "lucide-react";
import { ScreenPlaceholder } from "../ui/ScreenPlaceholder";

export function RevenuePage() {
  return <ScreenPlaceholder title="Revenue & Sales" subtitle="Where your money comes from." icon={<TrendingUp size={22} />} />;
}
