import { Users } from "lucide-react";
import { ScreenPlaceholder } from "../ui/ScreenPlaceholder";

export function EmployeesPage() {
  return <ScreenPlaceholder title="Employees" subtitle="Your team and their pay." icon={<Users size={22} />} />;
}
