import { AuthRetryableFetchError } from "@supabase/supabase-js";
import { describe, expect, it } from "vitest";
import type { AuthDeepLink } from "../ipc/commands.generated";
import {
  RESET_MIN_PASSWORD,
  SIGN_UP_MIN_PASSWORD,
  applyCodeChange,
  backspaceTarget,
  confirmationDecision,
  emptyCode,
  failureText,
  isCodeComplete,
  isSameAddress,
  tokenEmail,
  isUsableRecoveryLink,
  passwordProblem,
  pendingBusinessName,
  signInFailureText,
} from "./rules";
import { keyringLockedSignInText } from "../session/keyring";

describe("passwordProblem", () => {
  it.each([
    // sign-up: mismatch first, then 8 characters
    [SIGN_UP_MIN_PASSWORD, "abc", "abd", "Passwords do not match"],
    [SIGN_UP_MIN_PASSWORD, "abcdefghij", "abcdefghik", "Passwords do not match"],
    [SIGN_UP_MIN_PASSWORD, "abc", "abc", "Password must be at least 8 characters"],
    [SIGN_UP_MIN_PASSWORD, "1234567", "1234567", "Password must be at least 8 characters"],
    [SIGN_UP_MIN_PASSWORD, "12345678", "12345678", null],
    // reset: the same order, 6 characters
    [RESET_MIN_PASSWORD, "abc", "xyz", "Passwords do not match"],
    [RESET_MIN_PASSWORD, "12345", "12345", "Password must be at least 6 characters"],
    [RESET_MIN_PASSWORD, "123456", "123456", null],
  ])("min %i: %j / %j → %j", (min, password, confirm, message) =>
    expect(passwordProblem(password, confirm, min)).toBe(message));
});

describe("code entry", () => {
  const filled = (s: string) => s.split("").map((c) => (c === "_" ? "" : c));
  it.each([
    // [boxes before, box, value, boxes after, focus]
    ["________", 0, "1234-5678", "12345678", 7],
    ["________", 6, "987", "______98", 7],
    ["11111111", 2, "12 34", "11123411", 6],
    ["________", 0, "123456789", "12345678", 7],
    ["________", 3, "5", "___5____", 4],
    ["________", 7, "5", "_______5", null],
    ["1234____", 3, "", "123_____", null],
    ["1_______", 0, "12", "12______", 2], // a digit typed into a filled box moves on
  ])("%s: box %i ← %j gives %s, focus %s", (before, index, value, after, focus) => {
    expect(applyCodeChange(filled(before), index, value)).toEqual({ code: filled(after), focus });
  });

  it.each([["a"], ["-"], [" "], ["ab"], ["--"]])("%j changes nothing", (value) => {
    expect(applyCodeChange(emptyCode(), 0, value)).toBeNull();
  });

  it("Backspace in an empty box goes back one box, never before the first", () => {
    expect(backspaceTarget(filled("12______"), 2)).toBe(1);
    expect(backspaceTarget(filled("12______"), 1)).toBeNull();
    expect(backspaceTarget(emptyCode(), 0)).toBeNull();
  });

  it("is complete only with eight digits", () => {
    expect(isCodeComplete(filled("1234567_"))).toBe(false);
    expect(isCodeComplete(filled("12345678"))).toBe(true);
  });
});

describe("links", () => {
  const link = (link_type: string, access_token: string | null, refresh_token: string | null): AuthDeepLink =>
    ({ link_type, access_token, refresh_token, raw_url: "vantrel://auth/callback" });
  it.each([
    [link("signup", "a", "r"), "confirm"],
    [link("unknown", "a", "r"), "confirm"], // the type is not what makes a confirmation
    [link("signup", "a", null), "missing-tokens"],
    [link("signup", "a", ""), "missing-tokens"],
    [link("signup", null, "r"), "missing-tokens"],
    [link("recovery", "a", "r"), "ignore"],
    [link("recovery", null, null), "ignore"],
  ])("confirmation screen: %j → %s", (l, decision) => expect(confirmationDecision(l)).toBe(decision));

  it.each([
    [link("recovery", "a", "r"), true],
    [link("recovery", "a", ""), false],
    [link("signup", "a", "r"), false],
  ])("recovery link %j usable: %s", (l, usable) => expect(isUsableRecoveryLink(l)).toBe(usable));
});

describe("failureText and pending name", () => {
  it.each([
    [new Error("Invalid login credentials"), "Invalid login credentials"],
    [{ message: "Token has expired or is invalid", status: 403 }, "Token has expired or is invalid"],
    ["Failed to create business: disk full", "Sign in failed"], // a command's rejection
    [new Error(""), "Sign in failed"],
    [null, "Sign in failed"],
  ])("%j → %j", (reason, text) => expect(failureText(reason, "Sign in failed")).toBe(text));

  const unreachable = (at: string) =>
    `Could not reach the sign-in service at ${at}. Check your internet connection and try again.`;
  it.each([
    // No answer at all: WebKit's and Chromium's words for it, behind the client's own error.
    [new AuthRetryableFetchError("Load failed", 0), "https://abcd.supabase.co", unreachable("abcd.supabase.co")],
    [new AuthRetryableFetchError("Failed to fetch", 0), "http://127.0.0.1:54321", unreachable("127.0.0.1:54321")],
    [new AuthRetryableFetchError("Load failed", 0), "not an address", unreachable("not an address")],
    // The service answered, if only with a failure: its own text.
    [new AuthRetryableFetchError("upstream connect error", 503), "https://abcd.supabase.co", "upstream connect error"],
    [new Error("Invalid login credentials"), "https://abcd.supabase.co", "Invalid login credentials"],
    [new Error("Load failed"), "https://abcd.supabase.co", "Load failed"],
    ["Failed to create business: disk full", "https://abcd.supabase.co", "Sign in failed"],
    // The session could not be kept: a locked keyring is named, with what unlocks it.
    ["Failed to store auth tokens: Couldn't access platform secure storage: the keyring is locked", "https://abcd.supabase.co", keyringLockedSignInText],
    ["Failed to store auth tokens: Couldn't access platform secure storage: the keyring holding the entry is locked", "https://abcd.supabase.co", keyringLockedSignInText],
    // Out of reach for another reason: not said to be locked.
    ["Failed to store auth tokens: Couldn't access platform secure storage: no Secret Service available", "https://abcd.supabase.co", "Sign in failed"],
  ])("sign-in: %j at %j → %j", (reason, service, text) => expect(signInFailureText(reason, service)).toBe(text));

  it.each([[null, "My Business"], ["", "My Business"], ["  Acme ", "  Acme "]])(
    "%j → %j",
    (stored, name) => expect(pendingBusinessName(stored)).toBe(name),
  );
});

describe("the address a link is for", () => {
  // A token's middle part: base64url of the claims' UTF-8, without padding.
  const token = (claims: unknown) => {
    const bytes = new TextEncoder().encode(JSON.stringify(claims));
    const base64 = btoa(String.fromCharCode(...bytes));
    return `h.${base64.replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "")}.s`;
  };
  it.each([
    [token({ sub: "1", email: "ann@example.com" }), "ann@example.com"],
    [token({ email: "zoë@example.com" }), "zoë@example.com"],
    [token({ sub: "1" }), null],
    [token({ email: 7 }), null],
    ["not-a-token", null],
    ["a.!!!.b", null],
    ["", null],
  ])("%s names %j", (accessToken, email) => expect(tokenEmail(accessToken)).toBe(email));

  it.each([
    ["ann@example.com", " Ann@Example.COM ", true],
    ["ann@example.com", "anne@example.com", false],
    [null, "ann@example.com", false],
    ["", "", false],
  ])("%j and %j are the same account's: %j", (a, b, same) => expect(isSameAddress(a, b)).toBe(same));
});
