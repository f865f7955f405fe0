import { Store } from "lucide-react";
import { ScreenPlaceholder } from "../ui/ScreenPlaceholder";

export function VendorsPage() {
  return <ScreenPlaceholder title="Vendors" subtitle="The businesses you buy from." icon={<Store size={22} />} />;
}
