import { CreditCard } from "lucide-react";
import { ScreenPlaceholder } from "../ui/ScreenPlaceholder";

export function ExpensesPage() {
  return <ScreenPlaceholder title="Expenses & Costs" subtitle="Where your money goes." icon={<CreditCard size={22} />} />;
}
