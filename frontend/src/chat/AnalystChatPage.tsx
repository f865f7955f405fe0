import { MessageSquare } from "lucide-react";
import { ScreenPlaceholder } from "../ui/ScreenPlaceholder";

export function AnalystChatPage() {
  return <ScreenPlaceholder title="Analyst" subtitle="Ask questions about your business numbers." icon={<MessageSquare size={22} />} />;
}
