import { Wallet } from "lucide-react";
import { useParams } from "react-router-dom";
import { ScreenPlaceholder } from "../ui/ScreenPlaceholder";

export function PayrollRunPage() {
  const { id } = useParams();
  return <ScreenPlaceholder title="Pay run" subtitle={`Pay run ${id ?? ""}`.trim()} icon={<Wallet size={22} />} />;
}
