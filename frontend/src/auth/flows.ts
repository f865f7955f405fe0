// The command and service sequences behind the sign-in, sign-up and password
// screens. Each function rejects with the failure of its first failing step:
// the service's error (with its message), our own Error, or a command's plain
// error text. Steps already done are not undone.
import type { Session, SupabaseClient } from "@supabase/supabase-js";
import { call } from "../ipc/commands";
import type { AuthDeepLink } from "../ipc/commands.generated";
import { authClient, authRedirectUrl } from "../session/authClient";
import {
  FOREIGN_RECOVERY_LINK_TEXT, FOREIGN_SIGNUP_LINK_TEXT, ForeignLinkError, isSameAddress, pendingBusinessName, tokenEmail,
} from "./rules";

/**
 * The setting that says this app asked for a password reset, and for which
 * address; like the pending sign-up keys it lives in the local store, so it
 * outlasts the restart that following the e-mailed link may bring.
 */
export const pendingRecoveryEmailKey = "pending_recovery_email";

type Client = SupabaseClient;

interface Organization {
  id: string;
  name: string;
  onboarding_completed: boolean | null;
  ai_name?: string | null;
  ai_mode?: string | null;
}

const storeTokens = (session: Pick<Session, "access_token" | "refresh_token">) =>
  call("store_auth_tokens", { accessToken: session.access_token, refreshToken: session.refresh_token });

const asOrganization = (value: unknown): Organization | null => {
  const org = Array.isArray(value) ? value[0] : value;
  return org && typeof org === "object" && "id" in org ? (org as Organization) : null;
};

/**
 * The signed-in user's organisation: the first membership's organisation,
 * else the first organisation the user can see. Failed reads count as none.
 */
export async function findOrganization(userId: string, client: Client = authClient): Promise<Organization | null> {
  try {
    const { data, error } = await client
      .from("organization_members")
      .select("organization_id, role, organizations(id, name, onboarding_completed, ai_name, ai_mode)")
      .eq("user_id", userId);
    if (!error && data && data.length > 0) {
      const org = asOrganization((data[0] as { organizations?: unknown }).organizations);
      if (org) return org;
    }
  } catch {
    // counts as no organisation
  }
  try {
    const { data, error } = await client.from("organizations").select("id, name, onboarding_completed, ai_name, ai_mode").limit(1).single();
    if (!error) return asOrganization(data);
  } catch {
    // counts as no organisation
  }
  return null;
}

/**
 * Password sign-in, then the local store becomes the user's: tokens stored,
 * local tables emptied, the business row made from the hosted organisation,
 * and the onboarding flag and the assistant's mode and name set from it. The
 * caller reloads the page.
 */
export async function signIn(email: string, password: string, client: Client = authClient): Promise<void> {
  const { data, error } = await client.auth.signInWithPassword({ email, password });
  if (error) throw error;
  if (!data.session) throw new Error("No session returned");
  const session = data.session;
  const userId = session.user.id;
  await storeTokens(session);
  await call("sign_out_clear_all_data");
  await call("migrate_add_supabase_columns");
  const org = await findOrganization(userId, client);
  if (org) {
    await call("create_business_with_org", {
      supabaseOrgId: org.id,
      supabaseUserId: userId,
      name: org.name,
      industry: null,
      country: null,
      state: null,
    });
  }
  await call("save_setting", { key: "onboarding_completed", value: org?.onboarding_completed === true ? "true" : "" });
  // The organisation's assistant choices, which onboarding wrote there: an owner
  // who signs in again (or on a new computer) keeps the mode and the name.
  if (org?.ai_mode === "local" || org?.ai_mode === "cloud") await call("save_setting", { key: "ai_mode", value: org.ai_mode });
  if (org?.ai_name) await call("save_setting", { key: "ai_name", value: org.ai_name });
}

/**
 * Ends a sign-up: empties the local store, creates the organisation at the
 * service and its local business row, and stores the token pair last, so an
 * earlier failure leaves no stored session.
 */
export async function completeSignup(
  session: Pick<Session, "access_token" | "refresh_token">,
  userId: string,
  businessName: string,
  client: Client = authClient,
): Promise<void> {
  await call("sign_out_clear_all_data");
  const { data: orgId, error } = await client.rpc("create_org_with_owner", { org_name: businessName });
  if (error) throw error;
  await call("migrate_add_supabase_columns");
  await call("create_business_with_org", {
    supabaseOrgId: orgId,
    supabaseUserId: userId,
    name: businessName,
    industry: null,
    country: null,
    state: null,
  });
  await storeTokens(session);
}

export interface SignUpForm {
  fullName: string;
  email: string;
  password: string;
  businessName: string;
}

/** "completed" when the service confirmed the account at once, else "code-sent". */
export async function signUp(form: SignUpForm, client: Client = authClient): Promise<"completed" | "code-sent"> {
  const fullName = form.fullName.trim();
  const { data, error } = await client.auth.signUp({
    email: form.email,
    password: form.password,
    options: { emailRedirectTo: authRedirectUrl, data: { full_name: fullName } },
  });
  if (error) throw error;
  if (data.user) {
    try {
      await client.from("user_profiles").insert({ id: data.user.id, full_name: fullName });
    } catch {
      // The profile row is a convenience; its outcome is not looked at.
    }
  }
  await call("save_setting", { key: "pending_signup_business_name", value: form.businessName });
  await call("save_setting", { key: "pending_signup_email", value: form.email });
  await call("save_setting", { key: "pending_signup_full_name", value: fullName });
  if (data.session && data.user?.email_confirmed_at) {
    await completeSignup(data.session, data.user.id, form.businessName, client);
    return "completed";
  }
  return "code-sent";
}

export async function verifySignupCode(email: string, code: string, businessName: string, client: Client = authClient) {
  const { data, error } = await client.auth.verifyOtp({ email, token: code, type: "signup" });
  if (error) throw error;
  if (!data.session || !data.user) throw new Error("Verification failed — no session returned");
  await completeSignup(data.session, data.user.id, businessName, client);
}

export async function resendSignupCode(email: string, client: Client = authClient) {
  const { error } = await client.auth.resend({ type: "signup", email });
  if (error) throw error;
}

/**
 * The session an e-mailed link carries, made only when this app is waiting for
 * a link to that address (the setting `awaitedKey`, written when this app
 * started the sign-up or the reset). A link for another account, or one that
 * comes while nothing is awaited, is refused with `refusal`: it would sign the
 * owner in to whoever sent it. A session made for another address is ended
 * again at once.
 */
async function sessionOfAwaitedLink(
  link: AuthDeepLink & { access_token: string; refresh_token: string },
  awaitedKey: string,
  refusal: string,
  client: Client,
) {
  const awaited = await call("get_setting", { key: awaitedKey });
  const named = tokenEmail(link.access_token);
  if (!awaited || (named !== null && !isSameAddress(named, awaited))) throw new ForeignLinkError(refusal);
  const { data, error } = await client.auth.setSession({
    access_token: link.access_token,
    refresh_token: link.refresh_token,
  });
  if (error) throw error;
  if (!data.session || !data.user) throw new Error("Failed to establish session");
  if (!isSameAddress(data.user.email, awaited)) {
    try {
      await client.auth.signOut({ scope: "local" });
    } catch {
      // the session was never stored anywhere else
    }
    throw new ForeignLinkError(refusal);
  }
  return { session: data.session, user: data.user };
}

/**
 * Completes a sign-up from its e-mailed link (already parsed and known not to
 * be a recovery link), then clears the pending sign-up keys. Only the link of
 * the sign-up started in this app is taken.
 */
export async function confirmEmailLink(link: AuthDeepLink, client: Client = authClient): Promise<void> {
  if (!link.access_token || !link.refresh_token) throw new Error("No tokens found in confirmation link");
  const { session, user } = await sessionOfAwaitedLink(
    { ...link, access_token: link.access_token, refresh_token: link.refresh_token },
    "pending_signup_email", FOREIGN_SIGNUP_LINK_TEXT, client,
  );
  const businessName = pendingBusinessName(await call("get_setting", { key: "pending_signup_business_name" }));
  await completeSignup(session, user.id, businessName, client);
  await call("save_setting", { key: "pending_signup_business_name", value: "" });
  await call("save_setting", { key: "pending_signup_email", value: "" });
}

/**
 * Makes the hosted client's session from a password-reset link (both tokens
 * present), only when this app asked for a reset of that address.
 */
export async function openRecoveryLink(link: AuthDeepLink, client: Client = authClient): Promise<void> {
  if (!link.access_token || !link.refresh_token) throw new Error("No tokens found in reset link");
  await sessionOfAwaitedLink(
    { ...link, access_token: link.access_token, refresh_token: link.refresh_token },
    pendingRecoveryEmailKey, FOREIGN_RECOVERY_LINK_TEXT, client,
  );
}

/** Asks for a reset e-mail, remembering first that this app did, so that its link is taken. */
export async function requestPasswordReset(email: string, client: Client = authClient) {
  await call("save_setting", { key: pendingRecoveryEmailKey, value: email });
  const { error } = await client.auth.resetPasswordForEmail(email, { redirectTo: authRedirectUrl });
  if (error) throw error;
}

export async function updatePassword(password: string, client: Client = authClient) {
  const { error } = await client.auth.updateUser({ password });
  if (error) throw error;
}
