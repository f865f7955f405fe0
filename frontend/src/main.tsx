// Start of the page: typefaces, the session client and the page-wide stores
// (created on import), then the root inside the error boundary.
import "./fonts.css";
import "./styles.css";
import { createRoot } from "react-dom/client";
import { AppErrorBoundary } from "./app/AppErrorBoundary";
import { AppRoot } from "./routes/AppRoot";
import { persistRenewedTokens } from "./session/session";
import "./session/stores";

persistRenewedTokens();

createRoot(document.getElementById("root")!).render(
  <AppErrorBoundary>
    <AppRoot />
  </AppErrorBoundary>,
);
