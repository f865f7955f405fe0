// Pure rules of the sign-in, sign-up and password screens: password checks,
// the eight-box code entry, error texts and which deep links a screen acts on.
import { isAuthRetryableFetchError } from "@supabase/supabase-js";
import type { AuthDeepLink } from "../ipc/commands.generated";
import { rejectionText } from "../ipc/rejection";
import { isKeyringLocked, keyringLockedSignInText } from "../session/keyring";

export const CODE_LENGTH = 8;
export const SIGN_UP_MIN_PASSWORD = 8;
export const RESET_MIN_PASSWORD = 6;

/**
 * After "Resend code" succeeds. The service answers a resend alike whether it
 * sent a new code or the address is already confirmed (it tells no one which
 * addresses exist), so the text names both.
 */
export const RESENT_CODE_TEXT =
  "If this address is still waiting for confirmation, a new code is on its way. If it is already confirmed, sign in instead.";

/**
 * The message for a new password and its confirmation, or null when both are
 * fine. A mismatch is reported before the length, whatever the length.
 */
export function passwordProblem(password: string, confirm: string, minLength: number): string | null {
  if (password !== confirm) return "Passwords do not match";
  if (password.length < minLength) return `Password must be at least ${minLength} characters`;
  return null;
}

/**
 * Text for a failure: the message an error carries (the service's answers,
 * our own checks), else the screen's fallback. A rejected command's own text
 * is not shown on these screens.
 */
export function failureText(reason: unknown, fallback: string): string {
  return rejectionText(reason, fallback, { commandText: false });
}

/**
 * The sign-in screen's text for a failure. A service that gave no answer at
 * all (the browser says only "Load failed" or "Failed to fetch") is named,
 * with what to do; every other failure reads as `failureText` has it.
 */
export function signInFailureText(reason: unknown, serviceUrl: string): string {
  if (isAuthRetryableFetchError(reason) && reason.status === 0) {
    let service = serviceUrl;
    try {
      service = new URL(serviceUrl).host;
    } catch {
      // not an address: named as configured
    }
    return `Could not reach the sign-in service at ${service}. Check your internet connection and try again.`;
  }
  // The session was made but could not be kept: say why, and what unlocks it.
  if (isKeyringLocked(reason)) return keyringLockedSignInText;
  return failureText(reason, "Sign in failed");
}

export const emptyCode = (): string[] => Array.from({ length: CODE_LENGTH }, () => "");

export interface CodeChange {
  code: string[];
  /** Box to focus next, or null to leave the focus where it is. */
  focus: number | null;
}

/**
 * A change of box `index` to `value`: null when the change is ignored.
 * More than one character (a paste, or a digit typed into a filled box)
 * spreads its digits over this and the following boxes.
 */
export function applyCodeChange(code: readonly string[], index: number, value: string): CodeChange | null {
  if (value.length > 1) {
    const digits = value.replace(/\D/g, "").slice(0, CODE_LENGTH);
    if (!digits) return null;
    const next = [...code];
    let written = 0;
    for (const digit of digits) {
      const box = index + written;
      if (box >= CODE_LENGTH) break;
      next[box] = digit;
      written++;
    }
    return { code: next, focus: Math.min(index + written, CODE_LENGTH - 1) };
  }
  if (value !== "" && !/^[0-9]$/.test(value)) return null;
  const next = [...code];
  next[index] = value;
  return { code: next, focus: value !== "" && index < CODE_LENGTH - 1 ? index + 1 : null };
}

/** Backspace in an empty box moves back one box; null leaves the focus alone. */
export function backspaceTarget(code: readonly string[], index: number): number | null {
  return code[index] === "" && index > 0 ? index - 1 : null;
}

export const isCodeComplete = (code: readonly string[]): boolean => code.join("").length === CODE_LENGTH;

const present = (token: string | null | undefined): token is string => typeof token === "string" && token.length > 0;

/** What the e-mail confirmation screen does with a parsed link. */
export type ConfirmationDecision = "ignore" | "missing-tokens" | "confirm";

/**
 * Recovery links are never a sign-up confirmation: acting on one would empty
 * the local store and create another organisation for a password reset.
 */
export function confirmationDecision(link: AuthDeepLink): ConfirmationDecision {
  if (link.link_type === "recovery") return "ignore";
  if (!present(link.access_token) || !present(link.refresh_token)) return "missing-tokens";
  return "confirm";
}

/** A password-reset link that can become a session: both tokens present. */
export function isUsableRecoveryLink(link: AuthDeepLink): boolean {
  return link.link_type === "recovery" && present(link.access_token) && present(link.refresh_token);
}

/** The business name a link confirmation uses when none was kept from the form. */
export const pendingBusinessName = (stored: string | null | undefined): string =>
  stored ? stored : "My Business";

/**
 * What the owner reads when an e-mailed sign-in link was not asked for from
 * this app (someone else's sign-up or password reset): such a link would sign
 * the owner in to the sender's account, so it is not used.
 */
export const FOREIGN_SIGNUP_LINK_TEXT =
  "This confirmation link is for a sign-up that was not started in this app, so it was not used. To create your account, sign up here and open the link in that e-mail.";
export const FOREIGN_RECOVERY_LINK_TEXT =
  "This password reset link was not requested from this app, so it was not used. To reset your password, ask for a reset link here.";

/** A link refused because this app did not ask for it; its message is for the owner. */
export class ForeignLinkError extends Error {}

/** Whether two e-mail addresses are the same account's: letter case and outer blanks aside. */
export function isSameAddress(a: string | null | undefined, b: string | null | undefined): boolean {
  return !!a && !!b && a.trim().toLowerCase() === b.trim().toLowerCase();
}

/**
 * The e-mail address an access token names, read without checking the token
 * (the service checks it when the session is made); null when it names none
 * or is no token.
 */
export function tokenEmail(accessToken: string): string | null {
  try {
    const payload = accessToken.split(".")[1];
    if (!payload) return null;
    const base64 = payload.replace(/-/g, "+").replace(/_/g, "/");
    const bytes = Uint8Array.from(atob(base64.padEnd(Math.ceil(base64.length / 4) * 4, "=")), (c) => c.charCodeAt(0));
    const claims: unknown = JSON.parse(new TextDecoder().decode(bytes));
    const email = claims && typeof claims === "object" ? (claims as { email?: unknown }).email : undefined;
    return typeof email === "string" && email ? email : null;
  } catch {
    return null;
  }
}
