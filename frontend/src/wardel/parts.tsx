import { statusLook } from "./model";

export function StatusBadge({ status }: { status: string }) {
  const look = statusLook(status);
  return (
    <span className="status-badge" style={{ color: look.color, background: look.background }}>
      {look.label}
    </span>
  );
}
