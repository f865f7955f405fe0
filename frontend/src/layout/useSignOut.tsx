import { useCallback, useState } from "react";
import { useConfirmation, type ConfirmRequest } from "../ui/useConfirmation";
import { signOutAndClear, type SignOutSteps } from "./signOut";

// Signing out empties this computer's copy of the business (records, documents, settings), so
// one misclick must not do it: every sign-out control asks this first.
export const signOutQuestion: ConfirmRequest = {
  title: "Sign out?",
  message:
    "Signing out removes this business's data from this computer: transactions, customers, vendors, " +
    "bank accounts, employees, payroll, compliance documents, chats and settings. This cannot be undone.",
  confirmLabel: "Sign out",
};

/**
 * A sign-out control's behaviour: `signOut` asks, and only on "Sign out" runs the sign-out
 * sequence; `signingOut` is true while it runs; `confirmation` is the question, to render.
 */
export function useSignOut(steps?: SignOutSteps) {
  const [signingOut, setSigningOut] = useState(false);
  const { confirm, confirmation } = useConfirmation();
  const signOut = useCallback(async () => {
    if (!(await confirm(signOutQuestion))) return;
    await signOutAndClear(setSigningOut, steps);
  }, [confirm, steps]);
  return { signOut, signingOut, confirmation };
}
