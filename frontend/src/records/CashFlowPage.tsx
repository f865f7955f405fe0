import { ArrowLeftRight } from "lucide-react";
import { ScreenPlaceholder } from "../ui/ScreenPlaceholder";

export function CashFlowPage() {
  return <ScreenPlaceholder title="Cash Flow" subtitle="Money in and money out over time." icon={<ArrowLeftRight size={22} />} />;
}
