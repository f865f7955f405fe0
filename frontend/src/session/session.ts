// The page's sign-in session: restored at start from the credential store's
// token pair, ended at sign-out. The pair in the credential store is the
// durable copy; the hosted client only holds it in memory.
import type { AuthError, SupabaseClient, User } from "@supabase/supabase-js";
import { isAuthRetryableFetchError, isAuthApiError } from "@supabase/supabase-js";
import { call } from "../ipc/commands";
import { authClient } from "./authClient";
import { isKeyringLocked } from "./keyring";

type Auth = SupabaseClient["auth"];

/**
 * Whether the service turned the pair down (as opposed to not being reached,
 * or failing on its side). Only a rejected pair is worth forgetting: an
 * offline start must not cost the user their sign-in and, through the forced
 * sign-in, their local data.
 */
export function isRejectedPair(error: AuthError | null): boolean {
  if (!error) return true; // answered, but without a session
  if (isAuthRetryableFetchError(error)) return false;
  if (isAuthApiError(error)) return error.status >= 400 && error.status < 500;
  // Missing session, malformed token: the pair itself is unusable.
  return error.name === "AuthSessionMissingError" || error.name === "AuthInvalidJwtError" ||
    error.name === "AuthInvalidTokenResponseError";
}

/** Signed-in user restored from the stored pair, or null. Never rejects. */
export async function restoreSession(auth: Auth = authClient.auth): Promise<User | null> {
  return (await restoreSignIn(auth)).user;
}

export interface RestoredSignIn {
  user: User | null;
  /** The pair could not be read because the desktop's keyring is locked: still there, not gone. */
  keyringLocked: boolean;
}

/** As restoreSession, telling a locked keyring apart from no stored sign-in. Never rejects. */
export async function restoreSignIn(auth: Auth = authClient.auth): Promise<RestoredSignIn> {
  let stored: Awaited<ReturnType<typeof readPair>>;
  try {
    stored = await readPair();
  } catch (reason) {
    return { user: null, keyringLocked: isKeyringLocked(reason) };
  }
  return { user: await resumeFrom(stored, auth), keyringLocked: false };
}

const readPair = () => call("get_auth_tokens");

async function resumeFrom(stored: Awaited<ReturnType<typeof readPair>>, auth: Auth): Promise<User | null> {
  try {
    if (!stored) return null;
    const { data, error } = await auth.setSession({
      access_token: stored.access_token,
      refresh_token: stored.refresh_token,
    });
    if (error || !data.session) {
      if (isRejectedPair(error)) await call("delete_auth_tokens");
      return null;
    }
    const session = data.session;
    if (session.access_token !== stored.access_token || session.refresh_token !== stored.refresh_token) {
      await call("store_auth_tokens", { accessToken: session.access_token, refreshToken: session.refresh_token });
    }
    return session.user ?? data.user ?? null;
  } catch {
    return null;
  }
}

/** Hosted sign-out (its answer is not examined), then the stored pair goes. */
export async function signOutSession(auth: Auth = authClient.auth): Promise<void> {
  await auth.signOut();
  await call("delete_auth_tokens");
}

/**
 * Keeps the credential store's pair current while the page runs: the client
 * renews its access token by itself, and a renewed pair that only lived in
 * memory would be refused at the next start (refresh tokens work once).
 */
export function persistRenewedTokens(auth: Auth = authClient.auth): () => void {
  const { data } = auth.onAuthStateChange((event, session) => {
    if (event !== "TOKEN_REFRESHED" || !session) return;
    void call("store_auth_tokens", { accessToken: session.access_token, refreshToken: session.refresh_token }).catch(() => {
      // Next start's restoreSession renews and stores again.
    });
  });
  return () => data.subscription.unsubscribe();
}
