import { Landmark } from "lucide-react";
import { ScreenPlaceholder } from "../ui/ScreenPlaceholder";

export function BankAccountsPage() {
  return <ScreenPlaceholder title="Bank Accounts" subtitle="Balances across your accounts." icon={<Landmark size={22} />} />;
}
