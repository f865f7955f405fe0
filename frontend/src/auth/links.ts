// Deep links of the sign-up and password e-mails, page side.
//
// A sign-up link that arrives on another screen makes the root load
// /email-confirmation afresh; the link itself would die with the old page, so
// the root keeps it in session storage (this window only, gone when the app
// closes) and the confirmation screen takes it exactly once.
import type { SupabaseClient } from "@supabase/supabase-js";
import { useEffect } from "react";
import { useNavigate } from "react-router-dom";
import { listenTo } from "../ipc/events";
import { call } from "../ipc/commands";
import { authClient } from "../session/authClient";
import { openRecoveryLink, pendingRecoveryEmailKey } from "./flows";
import { ForeignLinkError, isUsableRecoveryLink } from "./rules";
import { paths } from "../lib/paths";

/** The location state with which a refused link's sentence reaches the reset request screen. */
export interface LinkNotice {
  notice: string;
}

export const pendingConfirmationLinkKey = "vantrel_pending_confirmation_link";

export function keepConfirmationLink(url: string): void {
  try {
    sessionStorage.setItem(pendingConfirmationLinkKey, url);
  } catch {
    // Without storage the screen waits for the next link, as before.
  }
}

/** The kept link, removed as it is read, so it is handled once. */
export function takeConfirmationLink(): string | null {
  try {
    const url = sessionStorage.getItem(pendingConfirmationLinkKey);
    sessionStorage.removeItem(pendingConfirmationLinkKey);
    return url;
  } catch {
    return null;
  }
}

// Whether the hosted client's session was made from a password-reset link
// while nobody was signed in. Such a session exists only to set the new
// password and is ended once that is done.
let recoverySession = false;

export async function endRecoverySession(client: SupabaseClient = authClient): Promise<void> {
  if (!recoverySession) return;
  recoverySession = false;
  // The reset is done: a later link for it is no longer awaited.
  await call("save_setting", { key: pendingRecoveryEmailKey, value: "" }).catch(() => {});
  await client.auth.signOut({ scope: "local" });
}

/**
 * Turns a password-reset link into a session of the hosted client and opens
 * the new-password form. Lives in the signed-out route table; links without
 * both tokens, or whose pair the service refuses, are ignored. A link this app
 * did not ask for is refused: the reset request screen says so.
 */
export function RecoveryLinks({ client = authClient }: { client?: SupabaseClient }) {
  const navigate = useNavigate();
  useEffect(() => {
    const pending = listenTo("deep-link-received", (event) => {
      void (async () => {
        try {
          const link = await call("handle_deeplink", { url: event.payload });
          if (!isUsableRecoveryLink(link)) return;
          await openRecoveryLink(link, client);
          recoverySession = true;
          navigate(paths.resetPassword);
        } catch (reason) {
          if (reason instanceof ForeignLinkError) {
            const state: LinkNotice = { notice: reason.message };
            navigate(paths.forgotPassword, { state });
          }
          // Any other failure (a link that cannot be read, a pair the service
          // refuses) leaves the page where it is.
        }
      })();
    });
    pending.catch(() => {}); // no event bridge: nothing arrives, nothing to remove
    return () => {
      void pending.then((unlisten) => unlisten()).catch(() => {});
    };
  }, [client, navigate]);
  return null;
}
