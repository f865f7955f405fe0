import { useEffect, useState, type ReactNode } from "react";
import { restoreSession } from "../session/session";
import { FullWindowSpinner } from "../ui/Spinner";

/**
 * Checks the sign-in once per mount. When the session is gone although the
 * root still shows the signed-in table (the service failed between the two
 * checks), it reloads at "/login" so the root decides afresh instead of
 * bouncing between "/login" → "/dashboard" → "/login".
 */
export function AuthGuard({ children }: { children: ReactNode }) {
  const [state, setState] = useState<"checking" | "in" | "out">("checking");
  useEffect(() => {
    let live = true;
    void restoreSession().then((user) => {
      if (live) setState(user ? "in" : "out");
    });
    return () => {
      live = false;
    };
  }, []);
  useEffect(() => {
    if (state === "out") window.location.replace("/login");
  }, [state]);
  if (state !== "in") return <FullWindowSpinner />;
  return <>{children}</>;
}
