import { call } from "../ipc/commands";
import { signOutSession } from "../session/session";

export const lastRouteKey = "vantrel_last_route";

export interface SignOutSteps {
  clearLocalData: () => Promise<unknown>;
  forgetRoute: () => void;
  endSession: () => Promise<void>;
  reload: () => void;
}

const appSteps: SignOutSteps = {
  clearLocalData: () => call("sign_out_clear_all_data"),
  forgetRoute: () => localStorage.removeItem(lastRouteKey),
  endSession: () => signOutSession(),
  reload: () => window.location.reload(),
};

/**
 * The one sign-out sequence: local data, remembered route, hosted session and
 * stored tokens, then a reload. A failed step stops the rest and re-enables
 * the control; what already ran stays done.
 */
export async function signOutAndClear(setSigningOut: (value: boolean) => void, steps: SignOutSteps = appSteps) {
  setSigningOut(true);
  try {
    await steps.clearLocalData();
    steps.forgetRoute();
    await steps.endSession();
    steps.reload();
  } catch {
    setSigningOut(false);
  }
}
