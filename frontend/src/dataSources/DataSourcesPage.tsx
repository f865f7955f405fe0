import { Database } from "lucide-react";
import { ScreenPlaceholder } from "../ui/ScreenPlaceholder";

export function DataSourcesPage() {
  return <ScreenPlaceholder title="Data Sources" subtitle="Connect Xero or QuickBooks, or import files." icon={<Database size={22} />} />;
}
