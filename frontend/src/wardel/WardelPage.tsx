import { ShieldCheck } from "lucide-react";
import { ScreenPlaceholder } from "../ui/ScreenPlaceholder";

export function WardelPage() {
  return <ScreenPlaceholder title="Wardel" subtitle="Your compliance documents and their expiry." icon={<ShieldCheck size={22} />} />;
}
