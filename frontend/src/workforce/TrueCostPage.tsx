import { Calculator } from "lucide-react";
import { ScreenPlaceholder } from "../ui/ScreenPlaceholder";

export function TrueCostPage() {
  return <ScreenPlaceholder title="True Cost" subtitle="The full hourly cost of each employee." icon={<Calculator size={22} />} />;
}
