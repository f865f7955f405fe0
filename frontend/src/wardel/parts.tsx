import { statusLook } from "./model";

/** The command's own text, or the screen's fallback when the rejection has none. */
export const errorText = (error: unknown, fallback: string): string => {
  const text = error instanceof Error ? error.message : typeof error === "string" ? error : "";
  return text || fallback;
};

export function StatusBadge({ status }: { status: string }) {
  const look = statusLook(status);
  return (
    <span className="status-badge" style={{ color: look.color, background: look.background }}>
      {look.label}
    </span>
  );
}
