import { Target } from "lucide-react";
import { ScreenPlaceholder } from "../ui/ScreenPlaceholder";

export function BenchmarksPage() {
  return <ScreenPlaceholder title="Key Metrics" subtitle="How your numbers compare." icon={<Target size={22} />} />;
}
