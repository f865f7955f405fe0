import { PiggyBank } from "lucide-react";
import { ScreenPlaceholder } from "../ui/ScreenPlaceholder";

export function ProfitabilityPage() {
  return <ScreenPlaceholder title="Profitability" subtitle="What you keep after costs." icon={<PiggyBank size={22} />} />;
}
