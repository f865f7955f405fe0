// What every browser test file shares: the loopback host of the real back
// end, the stand-in of the hosted sign-in service, Debian's Chromium through
// playwright-core, and calls of back-end commands from inside a page.

import { spawn } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";
import { startStandin } from "../auth-standin/server.mjs";

export const repo = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
export const hostBinary =
  process.env.VANTREL_HTTP_HOST ?? join(repo, "build", "tests", "vantrel-http-host-loopback");
export const standinPort = Number(process.env.VANTREL_STANDIN_PORT ?? 54321);
export const chromiumPath = process.env.CHROMIUM ?? "/usr/bin/chromium";
export const fakeXeroBinary = process.env.VANTREL_FAKE_XERO ?? join(repo, "build", "tests", "fake-xero");
const { chromium } = createRequire(join(repo, "frontend", "package.json"))("playwright-core");

/** Why the suite cannot run here, or null. */
export const missing = !existsSync(hostBinary)
  ? `${hostBinary} is not built; browser tests skipped`
  : !existsSync(chromiumPath)
    ? `${chromiumPath} is not installed; browser tests skipped`
    : null;
if (missing) console.log(`# SKIP ${missing}`);

/** Starts the stand-in and Chromium; `close` stops both. */
export async function startSuite() {
  const standin = await startStandin({ port: standinPort });
  const browser = await chromium.launch({
    executablePath: chromiumPath,
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
      "--disable-component-update", "--disable-sync", "--no-first-run"],
  });
  /** The stand-in's test hooks: GET without a body, POST with one. */
  const hook = async (path, body) => {
    const res = await fetch(`${standin.url}/__standin/${path}`, {
      method: body === undefined ? "GET" : "POST",
      headers: { "Content-Type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    return res.json();
  };
  /** A page on the host's origin (its entry address sets the session cookie). */
  const openPage = async (host) => {
    const context = await browser.newContext({ viewport: { width: 1280, height: 850 } });
    const page = await context.newPage();
    await page.goto(host.url);
    return { page, context };
  };
  return {
    standin,
    browser,
    hook,
    openPage,
    close: async () => {
      await browser?.close();
      await standin?.close();
    },
  };
}

/** One back end with its own data folder; stops when standard input closes. */
export async function startHost(env = {}) {
  const scratch = mkdtempSync(join(tmpdir(), "vantrel-browser-"));
  const child = spawn(hostBinary, [], {
    stdio: ["pipe", "pipe", "inherit"],
    env: {
      ...process.env,
      XDG_DATA_HOME: join(scratch, "data"),
      XDG_CONFIG_HOME: join(scratch, "config"),
      XDG_CACHE_HOME: join(scratch, "cache"),
      ...env,
    },
  });
  const lines = createInterface({ input: child.stdout });
  // The desktop dialogs the page asked for, as the host announces them, for the test to answer.
  const shownDialogs = [];
  const awaitingDialog = [];
  lines.on("line", (line) => {
    const m = /^dialog (\{.*\})$/.exec(line.trim());
    if (!m) return;
    const shown = JSON.parse(m[1]);
    const waiting = awaitingDialog.shift();
    if (waiting) waiting(shown);
    else shownDialogs.push(shown);
  });
  const url = await new Promise((resolveUrl, reject) => {
    const timer = setTimeout(() => reject(new Error("host did not report its address")), 15000);
    lines.on("line", (line) => {
      const m = /^listening (http:\/\/127\.0\.0\.1:\d+\/\?vt=\S+)$/.exec(line.trim());
      if (m) {
        clearTimeout(timer);
        resolveUrl(m[1]);
      }
    });
    child.once("exit", (code) => reject(new Error(`host exited with ${code}`)));
  });
  const origin = new URL(url).origin;
  const token = new URL(url).searchParams.get("vt");
  return {
    url,
    origin,
    /**
     * Calls a back-end command as the host's page does, but from outside the browser: a call
     * that makes the page load another document cannot have its answer cut off by that load.
     * Fails on an error answer.
     */
    invoke: async (cmd, args = {}) => {
      const res = await fetch(`${origin}/ipc/invoke`, {
        method: "POST",
        headers: {
          Origin: origin,
          Cookie: `vantrel_token=${token}`,
          "Content-Type": "application/json",
          "X-Vantrel-Page": "browser-test",
        },
        body: JSON.stringify({ cmd, args }),
      });
      const text = await res.text();
      if (!res.ok) throw new Error(`${cmd}: ${text}`);
      return text.length ? JSON.parse(text) : null;
    },
    /**
     * The desktop's dialogs, which the test answers as the user would: `next()` resolves with the
     * next dialog the page opens ({kind: "save", defaultPath, filters, ...}); `answer(value)`
     * answers the oldest one still open (true or false for a question; a path, or null to cancel,
     * for a file choice).
     */
    dialogs: {
      next: () => (shownDialogs.length ? Promise.resolve(shownDialogs.shift()) : new Promise((r) => awaitingDialog.push(r))),
      answer: (value) => child.stdin.write(`answer ${JSON.stringify(value)}\n`),
    },
    stop: async () => {
      child.stdin.end();
      await new Promise((r) => (child.exitCode !== null ? r() : child.once("exit", r)));
      rmSync(scratch, { recursive: true, force: true });
    },
  };
}

/** Calls a back-end command from inside the page, as the page's own bridge does. */
export function ipc(page, cmd, args = {}) {
  return page.evaluate(async ({ cmd, args }) => {
    const res = await fetch("/ipc/invoke", {
      method: "POST",
      headers: { "Content-Type": "application/json", "X-Vantrel-Page": "browser-test" },
      credentials: "same-origin",
      body: JSON.stringify({ cmd, args }),
    });
    const text = await res.text();
    if (!res.ok) return { error: JSON.parse(text).error };
    return { value: text.length ? JSON.parse(text) : null };
  }, { cmd, args });
}

/** As `ipc`, failing the test on an error. */
export async function must(page, cmd, args) {
  const r = await ipc(page, cmd, args);
  if ("error" in r) throw new Error(`${cmd}: ${r.error}`);
  return r.value;
}

/**
 * Runs the commands ([name, args]) in order; when the back end has not got
 * one of them yet, skips the test naming it and answers false.
 */
export async function runOrSkip(t, page, calls) {
  for (const [cmd, args] of calls) {
    const r = await ipc(page, cmd, args);
    if ("error" in r && /^Command \S+ not found$/.test(r.error)) {
      t.skip(`back end has no ${cmd} yet`);
      return false;
    }
    if ("error" in r) throw new Error(`${cmd}: ${r.error}`);
  }
  return true;
}

export const pathOf = (page) => new URL(page.url()).pathname;

export async function waitForPath(page, path, timeout = 15000) {
  await page.waitForURL((u) => u.pathname === path, { timeout });
}

/** Skips the test when the back end lacks one of the commands ([name, args]). */
export async function needCommands(t, page, cmds) {
  for (const [cmd, args] of cmds) {
    const r = await ipc(page, cmd, args);
    if ("error" in r && /not found/.test(r.error)) {
      t.skip(`back end has no ${cmd} yet`);
      return false;
    }
  }
  return true;
}

/**
 * A page of the host (1280 x 850 unless another `viewport` is given) signed in as a fresh user of
 * the stand-in, with onboarding done (any pair an earlier test stored is removed first).
 */
export async function signedInPage(suite, host, viewport = { width: 1280, height: 850 }) {
  const context = await suite.browser.newContext({ viewport });
  const page = await context.newPage();
  await page.goto(host.url);
  const email = `user-${Math.random().toString(36).slice(2)}@example.com`;
  await suite.hook("users", { email, password: "password123", full_name: "Ann Lee" });
  const pair = await suite.hook("tokens", { email });
  for (let i = 0; i < 5 && (await must(page, "get_auth_tokens")) !== null; i++) await must(page, "delete_auth_tokens");
  await must(page, "store_auth_tokens", { accessToken: pair.access_token, refreshToken: pair.refresh_token });
  await must(page, "save_setting", { key: "onboarding_completed", value: "true" });
  return { page, context };
}

/**
 * From the first onboarding step to the data-source step, taking the quickest answers
 * (New Zealand, the assistant as it comes).
 */
export async function toDataSourceStep(page) {
  await page.getByRole("radio", { name: /New Zealand/ }).click({ timeout: 15000 });
  await page.getByRole("button", { name: "Continue" }).click();
  await page.getByRole("heading", { name: "Meet Kavel, your AI business advisor" }).waitFor();
  await page.getByRole("button", { name: "Continue" }).click();
  await page.getByRole("heading", { name: "Connect your accounting software" }).waitFor();
}

/** Saves a picture of the page as NAME.png in VANTREL_SCREENSHOT_DIR, when that is set. */
export async function screenshot(page, name) {
  const dir = process.env.VANTREL_SCREENSHOT_DIR;
  if (!dir) return;
  mkdirSync(dir, { recursive: true });
  await page.screenshot({ path: join(dir, `${name}.png`) });
}

/**
 * The Xero fake (tests/support/fake_xero_main.cpp) with its options ("--hold-sync", ...);
 * `release` lets a held sync go on.
 */
export async function startFakeXero(options = []) {
  const child = spawn(fakeXeroBinary, options, { stdio: ["pipe", "pipe", "inherit"] });
  const lines = createInterface({ input: child.stdout });
  const url = await new Promise((resolveUrl, reject) => {
    lines.on("line", (line) => {
      const m = /^listening (http:\/\/127\.0\.0\.1:\d+)$/.exec(line.trim());
      if (m) resolveUrl(m[1]);
    });
    child.once("exit", (code) => reject(new Error(`fake-xero exited with ${code}`)));
  });
  return {
    url,
    release: () => child.stdin.write("release\n"),
    /**
     * The desktop's dialogs, which the test answers as the user would: `next()` resolves with the
     * next dialog the page opens ({kind: "save", defaultPath, filters, ...}); `answer(value)`
     * answers the oldest one still open (true or false for a question; a path, or null to cancel,
     * for a file choice).
     */
    dialogs: {
      next: () => (shownDialogs.length ? Promise.resolve(shownDialogs.shift()) : new Promise((r) => awaitingDialog.push(r))),
      answer: (value) => child.stdin.write(`answer ${JSON.stringify(value)}\n`),
    },
    stop: async () => {
      child.stdin.end();
      await new Promise((r) => (child.exitCode !== null ? r() : child.once("exit", r)));
    },
  };
}

/** A port on 127.0.0.1 that nothing listens on just now. */
export function freePort() {
  return new Promise((resolvePort, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolvePort(port));
    });
  });
}

/**
 * Answers the page's requests to open an address in the desktop's browser itself, keeping
 * the address; `next()` resolves with the next address the page asks for.
 */
export async function captureOpenedUrls(page) {
  const opened = [];
  const waiting = [];
  await page.route("**/ipc/invoke", async (route) => {
    const call = route.request().postDataJSON();
    if (call?.cmd !== "plugin:opener|open_url") return route.continue();
    opened.push(call.args.url);
    waiting.shift()?.(call.args.url);
    return route.fulfill({ status: 200, contentType: "application/json", body: "null" });
  });
  let taken = 0;
  return {
    opened,
    next: () => (taken < opened.length ? Promise.resolve(opened[taken++]) : new Promise((r) => { taken++; waiting.push(r); })),
  };
}

/**
 * Does what the user's browser does once the user approves access at Xero: follows the consent
 * page's redirect back to the callback listener (on 127.0.0.1 at `callbackPort`), optionally
 * with another `state`. Answers the listener's HTTP status.
 */
export async function approveXero(authUrl, callbackPort, { state } = {}) {
  const consent = await fetch(authUrl, { redirect: "manual" });
  assertStatus(consent.status, 302, "consent page");
  const back = new URL(consent.headers.get("location"));
  back.hostname = "127.0.0.1";
  back.port = String(callbackPort);
  if (state !== undefined) back.searchParams.set("state", state);
  return returnToListener(back);
}

/**
 * Requests the callback address as the browser does after consent; answers the listener's status.
 * The start command binds the listener's port before it answers, so the port is open by now.
 */
export async function returnToListener(url) {
  const res = await fetch(url);
  await res.text();
  return res.status;
}

function assertStatus(actual, expected, what) {
  if (actual !== expected) throw new Error(`${what} answered ${actual}, not ${expected}`);
}
