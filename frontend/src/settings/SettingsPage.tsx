import { Settings } from "lucide-react";
import { ScreenPlaceholder } from "../ui/ScreenPlaceholder";

export function SettingsPage() {
  return <ScreenPlaceholder title="Settings" subtitle="AI provider, local model and assistant mode." icon={<Settings size={22} />} />;
}
