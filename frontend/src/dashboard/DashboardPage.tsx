import { LayoutDashboard } from "lucide-react";
import { ScreenPlaceholder } from "../ui/ScreenPlaceholder";

export function DashboardPage() {
  return <ScreenPlaceholder title="Dashboard" subtitle="Your business at a glance." icon={<LayoutDashboard size={22} />} />;
}
