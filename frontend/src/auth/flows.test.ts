// The sequences behind the auth screens against the local stand-in of the
// hosted service (its real wire format, through the official client), with
// the back end's commands answered by a recording fake transport.
import { createClient, type SupabaseClient } from "@supabase/supabase-js";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { startStandin, type Standin } from "../../../tests/auth-standin/server.mjs";
import { setTransportForTests } from "../ipc/core";
import type { AuthDeepLink } from "../ipc/commands.generated";
import {
  completeSignup, confirmEmailLink, openRecoveryLink, pendingRecoveryEmailKey, requestPasswordReset, signIn, signUp, updatePassword,
  verifySignupCode,
} from "./flows";
import {
  FOREIGN_RECOVERY_LINK_TEXT, FOREIGN_SIGNUP_LINK_TEXT, ForeignLinkError, failureText, signInFailureText,
} from "./rules";

let standin: Standin;
let client: SupabaseClient;
let calls: { cmd: string; args: Record<string, unknown> }[];
let settings: Map<string, string>;
let failing: Set<string>;

const names = () => calls.map((c) => c.cmd);
const argsOf = (cmd: string) => calls.filter((c) => c.cmd === cmd).map((c) => c.args);

async function hook(path: string, body?: unknown) {
  const res = await fetch(`${standin.url}/__standin/${path}`, {
    method: body === undefined ? "GET" : "POST",
    headers: { "Content-Type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  return res.json();
}

beforeAll(async () => {
  standin = await startStandin({ port: 0 });
});
afterAll(() => standin.close());

beforeEach(async () => {
  await hook("reset", {});
  client = createClient(standin.url, standin.anonKey, {
    auth: { persistSession: false, autoRefreshToken: false, storageKey: `test-${crypto.randomUUID()}` },
  });
  calls = [];
  settings = new Map([["stale", "x"]]);
  failing = new Set();
  setTransportForTests(async (cmd, args) => {
    calls.push({ cmd, args });
    if (failing.has(cmd)) throw `${cmd} failed`;
    if (cmd === "sign_out_clear_all_data") settings.clear();
    if (cmd === "save_setting") settings.set(String(args.key), String(args.value));
    if (cmd === "get_setting") return settings.get(String(args.key)) ?? null;
    if (cmd === "create_business_with_org") return "business-id";
    return null;
  });
});
afterEach(() => setTransportForTests(null));

describe("signIn", () => {
  it("a wrong password rejects with the service's message and calls no command", async () => {
    await hook("users", { email: "ann@example.com", password: "password123" });
    const failure = await signIn("ann@example.com", "wrong-one", client).catch((e) => e);
    expect(failureText(failure, "Sign in failed")).toBe("Invalid login credentials");
    expect(calls).toEqual([]);
  });

  it("a service that does not answer is named as unreachable, and no command is called", async () => {
    // A port that was just listening and is closed now: the connection is refused.
    const closed = await startStandin({ port: 0 });
    const url = closed.url;
    await closed.close();
    const away = createClient(url, standin.anonKey, {
      auth: { persistSession: false, autoRefreshToken: false, storageKey: `test-${crypto.randomUUID()}` },
    });
    // The client reports the failed request on the console as well.
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    const failure = await signIn("ann@example.com", "password123", away).catch((e) => e).finally(() => logged.mockRestore());
    expect(signInFailureText(failure, url)).toBe(
      `Could not reach the sign-in service at ${new URL(url).host}. Check your internet connection and try again.`,
    );
    expect(calls).toEqual([]);
  });

  it("sends the five commands in order and takes the organisation's onboarding flag", async () => {
    const { id } = await hook("users", {
      email: "ann@example.com", password: "password123",
      organization: { name: "Ann's Bakery", onboarding_completed: true },
    });
    await signIn("ann@example.com", "password123", client);
    expect(names()).toEqual([
      "store_auth_tokens", "sign_out_clear_all_data", "migrate_add_supabase_columns",
      "create_business_with_org", "save_setting",
    ]);
    const business = argsOf("create_business_with_org")[0];
    expect(business).toMatchObject({ supabaseUserId: id, name: "Ann's Bakery", industry: null, country: null, state: null });
    expect(typeof business.supabaseOrgId).toBe("string");
    expect(argsOf("save_setting")).toEqual([{ key: "onboarding_completed", value: "true" }]);
    const tokens = argsOf("store_auth_tokens")[0];
    expect(tokens.accessToken).toBeTruthy();
    expect(tokens.refreshToken).toBeTruthy();
  });

  it.each([
    [{ ai_mode: "local", ai_name: "Maya" }, [{ key: "ai_mode", value: "local" }, { key: "ai_name", value: "Maya" }]],
    [{ ai_mode: "cloud", ai_name: null }, [{ key: "ai_mode", value: "cloud" }]],
    [{ ai_mode: "Local", ai_name: "" }, []],
  ])("keeps the organisation's assistant choices %j", async (choices, written) => {
    await hook("users", {
      email: "ann@example.com", password: "password123",
      organization: { name: "Ann's Bakery", onboarding_completed: true, ...choices },
    });
    await signIn("ann@example.com", "password123", client);
    expect(argsOf("save_setting")).toEqual([{ key: "onboarding_completed", value: "true" }, ...written]);
  });

  it("without an organisation makes no business row and leaves onboarding open", async () => {
    await hook("users", { email: "ann@example.com", password: "password123" });
    await signIn("ann@example.com", "password123", client);
    expect(names()).not.toContain("create_business_with_org");
    expect(argsOf("save_setting")).toEqual([{ key: "onboarding_completed", value: "" }]);
  });

  it("a failing command shows the fallback, with the pair already stored", async () => {
    await hook("users", { email: "ann@example.com", password: "password123", organization: { name: "Acme" } });
    failing.add("create_business_with_org");
    const failure = await signIn("ann@example.com", "password123", client).catch((e) => e);
    expect(failureText(failure, "Sign in failed")).toBe("Sign in failed");
    expect(names()).toEqual([
      "store_auth_tokens", "sign_out_clear_all_data", "migrate_add_supabase_columns", "create_business_with_org",
    ]);
  });
});

describe("sign-up", () => {
  const form = { fullName: "  Ann Lee ", email: "ann@example.com", password: "12345678", businessName: " Ann's Bakery " };

  it("keeps the pending keys (name trimmed, business as typed) and waits for the code", async () => {
    expect(await signUp(form, client)).toBe("code-sent");
    expect(argsOf("save_setting")).toEqual([
      { key: "pending_signup_business_name", value: " Ann's Bakery " },
      { key: "pending_signup_email", value: "ann@example.com" },
      { key: "pending_signup_full_name", value: "Ann Lee" },
    ]);
    const state = await hook("state");
    expect(state.users[0].user_metadata.full_name).toBe("Ann Lee");
    const [mail] = await hook("emails?to=ann@example.com");
    expect(mail.link).toContain(encodeURIComponent("vantrel://auth/callback"));
  });

  it("the e-mailed code completes the sign-up with the tokens stored last", async () => {
    await signUp(form, client);
    const [mail] = await hook("emails?to=ann@example.com");
    calls = [];
    await expect(verifySignupCode("ann@example.com", "00000000", form.businessName, client)).rejects.toMatchObject({
      message: "Token has expired or is invalid",
    });
    expect(calls).toEqual([]);
    await verifySignupCode("ann@example.com", mail.code, form.businessName, client);
    expect(names()).toEqual([
      "sign_out_clear_all_data", "migrate_add_supabase_columns", "create_business_with_org", "store_auth_tokens",
    ]);
    const state = await hook("state");
    expect(state.organizations.map((o: { name: string }) => o.name)).toEqual([" Ann's Bakery "]);
    expect(argsOf("create_business_with_org")[0]).toMatchObject({
      supabaseOrgId: state.organizations[0].id, supabaseUserId: state.users[0].id, name: " Ann's Bakery ",
    });
  });

  it("an account confirmed at once completes straight away", async () => {
    await hook("config", { autoconfirm: true });
    expect(await signUp(form, client)).toBe("completed");
    expect(names().at(-1)).toBe("store_auth_tokens");
  });

  it("a failure before the last step stores no tokens", async () => {
    await hook("users", { email: "ann@example.com", password: "password123" });
    const pair = await hook("tokens", { email: "ann@example.com" });
    await client.auth.setSession(pair);
    failing.add("create_business_with_org");
    await expect(completeSignup(pair, "uid", "Acme", client)).rejects.toBe("create_business_with_org failed");
    expect(names()).not.toContain("store_auth_tokens");
  });
});

/** The app address the last e-mail of `type` to `email` leads to, parsed as the back end parses it. */
async function mailedLink(email: string, type: string): Promise<AuthDeepLink> {
  const mails = (await hook(`emails?to=${encodeURIComponent(email)}`)).filter((m: { type: string }) => m.type === type);
  const res = await fetch(mails[mails.length - 1].link, { redirect: "manual" });
  const location = res.headers.get("location")!;
  const pairs = new URLSearchParams(location.split("#")[1]);
  return { link_type: pairs.get("type")!, access_token: pairs.get("access_token"), refresh_token: pairs.get("refresh_token"), raw_url: location };
}

/** Someone else's account and a link of its own, signed up or reset outside this app. */
async function foreignLink(type: "signup" | "recovery"): Promise<AuthDeepLink> {
  const other = createClient(standin.url, standin.anonKey, {
    auth: { persistSession: false, autoRefreshToken: false, storageKey: `other-${crypto.randomUUID()}` },
  });
  if (type === "signup") await other.auth.signUp({ email: "mallory@example.com", password: "12345678" });
  else {
    await hook("users", { email: "mallory@example.com", password: "12345678" });
    await other.auth.resetPasswordForEmail("mallory@example.com");
  }
  return mailedLink("mallory@example.com", type);
}

describe("confirmation link", () => {
  async function emailedLink(): Promise<AuthDeepLink> {
    await signUp({ fullName: "Ann", email: "ann@example.com", password: "12345678", businessName: "" }, client);
    return mailedLink("ann@example.com", "signup");
  }

  it("an empty pending business name creates \"My Business\"; the pending keys end empty", async () => {
    const link = await emailedLink();
    calls = [];
    await confirmEmailLink(link, client);
    expect(names()).toEqual([
      "get_setting", "get_setting", "sign_out_clear_all_data", "migrate_add_supabase_columns", "create_business_with_org",
      "store_auth_tokens", "save_setting", "save_setting",
    ]);
    expect(argsOf("create_business_with_org")[0].name).toBe("My Business");
    expect((await hook("state")).organizations.map((o: { name: string }) => o.name)).toEqual(["My Business"]);
    expect([...settings]).toEqual([["pending_signup_business_name", ""], ["pending_signup_email", ""]]);
  });

  it.each([
    [{ access_token: "a", refresh_token: null }, "No tokens found in confirmation link", []],
    [{ access_token: "a", refresh_token: "not-a-token" }, "Invalid JWT", ["get_setting"]],
  ])("%j fails with %j", async (tokens, message, commands) => {
    settings.set("pending_signup_email", "ann@example.com");
    const failure = await confirmEmailLink({ link_type: "signup", raw_url: "", ...tokens }, client).catch((e) => e);
    expect(failureText(failure, "Email confirmation failed")).toMatch(new RegExp(message, "i"));
    expect(names()).toEqual(commands);
  });

  // Someone else's confirmation link would sign the owner in to the sender's account.
  it.each([
    ["no sign-up was started here", null],
    ["the sign-up started here is another address's", "ann@example.com"],
  ])("a foreign link is refused when %s, and nothing is made or stored", async (_, pending) => {
    const link = await foreignLink("signup");
    if (pending) settings.set("pending_signup_email", pending);
    calls = [];
    const failure = await confirmEmailLink(link, client).catch((e) => e);
    expect(failure).toBeInstanceOf(ForeignLinkError);
    expect(failureText(failure, "Email confirmation failed")).toBe(FOREIGN_SIGNUP_LINK_TEXT);
    expect(names()).toEqual(["get_setting"]);
    expect((await hook("state")).organizations).toEqual([]);
    expect((await client.auth.getSession()).data.session).toBeNull();
  });

  it("the address is compared as the service compares it: letter case and outer blanks aside", async () => {
    await signUp({ fullName: "Ann", email: "ann@example.com", password: "12345678", businessName: "Ann's" }, client);
    const link = await mailedLink("ann@example.com", "signup");
    settings.set("pending_signup_email", " Ann@Example.COM ");  // as typed
    await confirmEmailLink(link, client);
    expect(argsOf("store_auth_tokens")).toHaveLength(1);
  });
});

describe("password reset link", () => {
  it("a reset asked for here makes the session for its address", async () => {
    await hook("users", { email: "ann@example.com", password: "password123" });
    await requestPasswordReset("ann@example.com", client);
    expect(settings.get(pendingRecoveryEmailKey)).toBe("ann@example.com");
    await openRecoveryLink(await mailedLink("ann@example.com", "recovery"), client);
    expect((await client.auth.getUser()).data.user?.email).toBe("ann@example.com");
  });

  it.each([
    ["no reset was asked for here", null],
    ["the reset asked for here is another address's", "ann@example.com"],
  ])("a foreign link is refused when %s, and no session is left", async (_, pending) => {
    const link = await foreignLink("recovery");
    if (pending) settings.set(pendingRecoveryEmailKey, pending);
    const failure = await openRecoveryLink(link, client).catch((e) => e);
    expect(failure).toBeInstanceOf(ForeignLinkError);
    expect(failure.message).toBe(FOREIGN_RECOVERY_LINK_TEXT);
    expect((await client.auth.getSession()).data.session).toBeNull();
  });
});

describe("new password", () => {
  it("needs a session in the client, then changes the password at the service", async () => {
    await expect(updatePassword("newpass1", client)).rejects.toMatchObject({ message: "Auth session missing!" });
    await hook("users", { email: "ann@example.com", password: "password123" });
    await client.auth.setSession(await hook("tokens", { email: "ann@example.com" }));
    await updatePassword("newpass1", client);
    const fresh = createClient(standin.url, standin.anonKey, { auth: { persistSession: false, storageKey: "x" } });
    const { error } = await fresh.auth.signInWithPassword({ email: "ann@example.com", password: "newpass1" });
    expect(error).toBeNull();
  });
});
