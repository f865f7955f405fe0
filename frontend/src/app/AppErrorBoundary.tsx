import { Component, type ErrorInfo, type ReactNode } from "react";
import { RotateCw, TriangleAlert } from "lucide-react";

interface State {
  hasError: boolean;
  error: unknown;
}

/** Catches render and lifecycle errors below it and offers a reload. Nothing is logged. */
export class AppErrorBoundary extends Component<{ children: ReactNode }, State> {
  state: State = { hasError: false, error: null };

  static getDerivedStateFromError(error: unknown): State {
    return { hasError: true, error };
  }

  componentDidCatch(_error: unknown, _info: ErrorInfo) {}

  render() {
    if (!this.state.hasError) return this.props.children;
    const { error } = this.state;
    const message = error !== null && error !== undefined ? (error as { message?: unknown }).message : undefined;
    return (
      <div className="error-screen">
        <div className="error-card" role="alert">
          <div className="error-card__icon"><TriangleAlert size={28} /></div>
          <h1 className="error-card__title">Something went wrong</h1>
          <p className="error-card__text">An unexpected error occurred. Please try reloading the app.</p>
          {error !== null && error !== undefined && (
            <pre className="error-card__detail">{typeof message === "string" ? message : ""}</pre>
          )}
          <button type="button" className="btn btn--primary" onClick={() => window.location.reload()}>
            <RotateCw size={16} /> Reload App
          </button>
        </div>
      </div>
    );
  }
}
