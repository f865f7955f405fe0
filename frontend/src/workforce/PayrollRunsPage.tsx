import { Wallet } from "lucide-react";
import { ScreenPlaceholder } from "../ui/ScreenPlaceholder";

export function PayrollRunsPage() {
  return <ScreenPlaceholder title="Payroll" subtitle="Your pay runs." icon={<Wallet size={22} />} />;
}
