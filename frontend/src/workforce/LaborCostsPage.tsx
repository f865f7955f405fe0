import { Users } from "lucide-react";
import { ScreenPlaceholder } from "../ui/ScreenPlaceholder";

export function LaborCostsPage() {
  return <ScreenPlaceholder title="Labor Costs" subtitle="What your team really costs." icon={<Users size={22} />} />;
}
