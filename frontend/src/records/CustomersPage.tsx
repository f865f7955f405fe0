import { UserCheck } from "lucide-react";
import { ScreenPlaceholder } from "../ui/ScreenPlaceholder";

export function CustomersPage() {
  return <ScreenPlaceholder title="Customers" subtitle="Who buys from you, and how much." icon={<UserCheck size={22} />} />;
}
