// restoreSession and signOutSession against the local stand-in of the hosted
// service (real wire format through the official client) with the credential
// store's commands answered by a small fake transport.
import { createClient, type SupabaseClient } from "@supabase/supabase-js";
import { createServer, type Server } from "node:http";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { startStandin, type Standin } from "../../../tests/auth-standin/server.mjs";
import { setTransportForTests } from "../ipc/core";
import type { AuthTokens } from "../ipc/commands.generated";
import { persistRenewedTokens, restoreSession, restoreSignIn, signOutSession } from "./session";

let standin: Standin;
let calls: string[];
let stored: AuthTokens | null;
let failing: Set<string>;

function client(url = standin.url): SupabaseClient {
  return createClient(url, standin.anonKey, {
    auth: { persistSession: false, autoRefreshToken: false, storageKey: `test-${crypto.randomUUID()}` },
  });
}

async function hook(path: string, body?: unknown) {
  const res = await fetch(`${standin.url}/__standin/${path}`, {
    method: body === undefined ? "GET" : "POST",
    headers: { "Content-Type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  return res.json();
}

async function seedPair(expiresIn?: number): Promise<AuthTokens> {
  await hook("users", { email: "ann@example.com", password: "password123", full_name: "Ann Lee" });
  return hook("tokens", { email: "ann@example.com", expires_in: expiresIn });
}

beforeAll(async () => {
  standin = await startStandin({ port: 0 });
});
afterAll(() => standin.close());

beforeEach(async () => {
  await hook("reset", {});
  calls = [];
  stored = null;
  failing = new Set();
  setTransportForTests(async (cmd, args) => {
    calls.push(cmd);
    if (failing.has(cmd)) throw `Keychain error: ${cmd} failed`;
    if (cmd === "get_auth_tokens") return stored;
    if (cmd === "delete_auth_tokens") stored = null;
    if (cmd === "store_auth_tokens") {
      stored = { access_token: String(args.accessToken), refresh_token: String(args.refreshToken) };
    }
    return null;
  });
});
afterEach(() => {
  setTransportForTests(null);
  vi.restoreAllMocks();
});

describe("restoreSignIn", () => {
  it.each([
    // The credential store's failure → signed out, and whether the keyring being locked is why.
    ["Failed to read auth tokens: Couldn't access platform secure storage: the keyring holding the entry is locked", true],
    ["Failed to read auth tokens: Couldn't access platform secure storage: the keyring is locked", true],
    ["Failed to read auth tokens: Couldn't access platform secure storage: no Secret Service available", false],
    ["Failed to read auth tokens: the secret could not be read", false],
  ])("%j: locked %s, nothing deleted", async (failure, locked) => {
    setTransportForTests(async (cmd) => {
      calls.push(cmd);
      throw failure;
    });
    expect(await restoreSignIn(client().auth)).toEqual({ user: null, keyringLocked: locked });
    expect(calls).toEqual(["get_auth_tokens"]);
  });

  it("a pair read in full is no locked keyring", async () => {
    stored = await seedPair();
    const restored = await restoreSignIn(client().auth);
    expect([restored.user?.email, restored.keyringLocked]).toEqual(["ann@example.com", false]);
  });
});

describe("restoreSession", () => {
  it("without a stored pair answers null and deletes nothing", async () => {
    expect(await restoreSession(client().auth)).toBeNull();
    expect(calls).toEqual(["get_auth_tokens"]);
  });

  it("with a valid pair answers the user and stores nothing", async () => {
    stored = await seedPair();
    const user = await restoreSession(client().auth);
    expect(user?.email).toBe("ann@example.com");
    expect(user?.user_metadata.full_name).toBe("Ann Lee");
    expect(calls).toEqual(["get_auth_tokens"]);
  });

  it("stores the renewed pair when the access token had expired", async () => {
    const old = await seedPair(-60);
    stored = { ...old };
    const user = await restoreSession(client().auth);
    expect(user?.email).toBe("ann@example.com");
    expect(calls).toEqual(["get_auth_tokens", "store_auth_tokens"]);
    expect(stored!.access_token).not.toBe(old.access_token);
    expect(stored!.refresh_token).not.toBe(old.refresh_token);
    // The stored pair is the live one: a second restore uses it without renewing.
    calls = [];
    expect((await restoreSession(client().auth))?.email).toBe("ann@example.com");
    expect(calls).toEqual(["get_auth_tokens"]);
  });

  it.each([
    ["an unknown refresh token", async () => ({ ...(await seedPair(-60)), refresh_token: "nope" })],
    ["a signed-out session", async () => {
      const pair = await seedPair();
      const c = client();
      await c.auth.setSession(pair);
      await c.auth.signOut();
      return pair;
    }],
    ["a token that is not a JWT", async () => ({ access_token: "garbage", refresh_token: "x" })],
  ])("deletes the pair the service rejects: %s", async (_name, make) => {
    stored = await make();
    calls = [];
    expect(await restoreSession(client().auth)).toBeNull();
    expect(calls).toEqual(["get_auth_tokens", "delete_auth_tokens"]);
    expect(stored).toBeNull();
  });

  describe("keeps the pair when the service cannot be asked", () => {
    let down: Server;
    let downUrl: string;
    let closedUrl: string;
    beforeAll(async () => {
      const probe = createServer();
      await new Promise<void>((r) => probe.listen(0, "127.0.0.1", r));
      closedUrl = `http://127.0.0.1:${(probe.address() as { port: number }).port}`;
      await new Promise<void>((r) => probe.close(() => r()));
      down = createServer((_req, res) => {
        res.writeHead(503, { "Content-Type": "text/plain" });
        res.end("unavailable");
      });
      await new Promise<void>((r) => down.listen(0, "127.0.0.1", r));
      downUrl = `http://127.0.0.1:${(down.address() as { port: number }).port}`;
    });
    afterAll(() => new Promise<void>((r) => down.close(() => r())));

    it.each([
      ["service answers 503", () => downUrl],
      ["nothing listens (offline)", () => closedUrl],
    ])("%s", async (_name, url) => {
      vi.spyOn(console, "error").mockImplementation(() => {}); // the client logs failed fetches
      // A live access token: the client checks it with the service (an expired
      // one would be renewed with ~25 s of back-off first, to the same end).
      const pair = await seedPair();
      stored = { ...pair };
      expect(await restoreSession(client(url()).auth)).toBeNull();
      expect(calls).toEqual(["get_auth_tokens"]);
      expect(stored).toEqual(pair);
    });
  });

  it("a failing credential store counts as signed out and touches nothing", async () => {
    stored = await seedPair();
    failing.add("get_auth_tokens");
    expect(await restoreSession(client().auth)).toBeNull();
    expect(calls).toEqual(["get_auth_tokens"]);
  });

  it("a failed store of the renewed pair counts as signed out", async () => {
    stored = await seedPair(-60);
    failing.add("store_auth_tokens");
    expect(await restoreSession(client().auth)).toBeNull();
    expect(calls).toEqual(["get_auth_tokens", "store_auth_tokens"]);
  });
});

describe("signOutSession", () => {
  it("ends the hosted session, then deletes the stored pair", async () => {
    const pair = await seedPair();
    const c = client();
    await c.auth.setSession(pair);
    await signOutSession(c.auth);
    expect(calls).toEqual(["delete_auth_tokens"]);
    expect((await hook("state")).active_sessions).toBe(0);
    expect((await c.auth.getSession()).data.session).toBeNull();
  });

  it("stops before deleting the pair when the hosted sign-out rejects", async () => {
    const auth = { signOut: async () => { throw new Error("boom"); } } as unknown as SupabaseClient["auth"];
    await expect(signOutSession(auth)).rejects.toThrow("boom");
    expect(calls).toEqual([]);
  });

  it("rejects when deleting the pair fails", async () => {
    failing.add("delete_auth_tokens");
    await expect(signOutSession(client().auth)).rejects.toBe("Keychain error: delete_auth_tokens failed");
  });
});

describe("persistRenewedTokens", () => {
  it("stores every pair the client renews while the page runs", async () => {
    const c = client();
    await c.auth.setSession(await seedPair());
    const stop = persistRenewedTokens(c.auth);
    const { data } = await c.auth.refreshSession();
    await new Promise((r) => setTimeout(r, 20));
    stop();
    expect(calls).toContain("store_auth_tokens");
    expect(stored).toEqual({ access_token: data.session!.access_token, refresh_token: data.session!.refresh_token });
  });
});
