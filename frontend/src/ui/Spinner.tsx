export function Spinner({ size = 16, className = "" }: { size?: number; className?: string }) {
  return <span className={`spinner ${className}`} style={{ width: size, height: size }} aria-hidden="true" />;
}

export function FullWindowSpinner() {
  return (
    <div className="full-window-spinner" role="status" aria-label="Loading">
      <Spinner size={28} />
    </div>
  );
}
