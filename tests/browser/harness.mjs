// What every browser test file shares: the back end with its own data
// folder, the stand-in of the hosted sign-in service, a page to drive, and
// calls of back-end commands from inside that page.
//
// One journey runs against two targets, chosen by VANTREL_BROWSER_TARGET:
// - "chromium" (the default): Debian's Chromium through playwright-core, on the loopback HTTP host
//   of the back end (build/tests/vantrel-http-host-loopback);
// - "window": the application's real window (WebKitGTK), build/tests/vantrel-loopback started by
//   WebKitWebDriver, driven through webdriver/page.mjs, which offers the part of Playwright's Page
//   and Locator the journeys use (getByRole/Text/Label/Placeholder/TestId, locator with filters,
//   click/fill/press/selectOption/check/hover, waitFor, evaluate, goto/reload/waitForURL,
//   keyboard, mouse, screenshot) and reports the window's native dialogs as Playwright's
//   "dialog", "filechooser" and "download" events. Each window has its own data folders and
//   driver; the display, session bus and keyring come from tests/browser/run.sh.
// A journey written against that subset runs unchanged in both. A journey that needs what only
// Chromium has (page.route, page.clock, request events, a second page) says so with
// `it(name, chromiumOnly("why"), ...)`; in the window those tools throw, naming chromiumOnly.
// `startHost`, `startSuite`, `signedInPage`, `ipc`/`must`, `recordCommands` and
// `captureOpenedUrls` take care of the difference; `host.invoke` calls a command from outside
// the page in Chromium and through the page's own channel in the window.
//
// Native dialogs in the window: `page.once("dialog", d => d.accept())` answers a message or
// confirmation of the dialog plug-in; `page.waitForEvent("filechooser")` gives an open (or save)
// dialog, answered with `setFiles(path)` or `cancel()`; while a journey waits for "download", a
// save dialog is answered with a fresh path and `download.path()` resolves once the file is
// written there. A window that never shows the dialog fails the wait at its bound. A save dialog
// no page event listens for waits for `host.dialogs` (`next()` / `answer(path or null)`), as the
// loopback host's scripted stand-in does, so a journey answering it that way runs in both.
// `windowFault("...")` marks a journey that fails in the window on a known product fault being
// mended elsewhere: it runs and reports as a to-do there, and counts as usual in Chromium.

import { spawn, spawnSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";
import { startStandin } from "../auth-standin/server.mjs";
import { WindowPage } from "./webdriver/page.mjs";
import { invokeInPage, openedAddresses, startWindowHost, unboundHostFor } from "./webdriver/window_host.mjs";

export const repo = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
export const target = process.env.VANTREL_BROWSER_TARGET ?? "chromium";
if (!["chromium", "window"].includes(target)) throw new Error(`VANTREL_BROWSER_TARGET is ${target}: chromium or window`);
/** True when the journeys drive the real window. */
export const inWindow = target === "window";
/** What the describe blocks call the target. */
export const targetName = inWindow ? "the window" : "Chromium";
const builtTests = join(process.env.VANTREL_BUILD_DIR ?? join(repo, "build"), "tests");
export const hostBinary = process.env.VANTREL_HTTP_HOST ?? join(builtTests, "vantrel-http-host-loopback");
export const windowBinary = process.env.VANTREL_LOOPBACK_BIN ?? join(builtTests, "vantrel-loopback");
export const dialogDriver = process.env.DIALOG_DRIVER ?? join(builtTests, "libdialog-driver.so");
export const standinPort = Number(process.env.VANTREL_STANDIN_PORT ?? 54321);
export const chromiumPath = process.env.CHROMIUM ?? "/usr/bin/chromium";
export const fakeXeroBinary = process.env.VANTREL_FAKE_XERO ?? join(builtTests, "fake-xero");
export const keyringLockBinary = process.env.VANTREL_KEYRING_LOCK ?? join(builtTests, "keyring-lock");
const { chromium } = createRequire(join(repo, "frontend", "package.json"))("playwright-core");

const hasDriver = () => spawnSync("sh", ["-c", "command -v WebKitWebDriver"]).status === 0;

/** Why the suite cannot run here, or null. */
export const missing = inWindow
  ? !existsSync(windowBinary)
    ? `${windowBinary} is not built; window tests skipped`
    : !existsSync(dialogDriver)
      ? `${dialogDriver} is not built; window tests skipped`
      : !process.env.DISPLAY || !process.env.DBUS_SESSION_BUS_ADDRESS
        ? "no display or session bus (run tests/browser/run.sh); window tests skipped"
        : !hasDriver()
          ? "WebKitWebDriver is missing (scripts/install-deps.sh installs it); window tests skipped"
          : null
  : !existsSync(hostBinary)
    ? `${hostBinary} is not built; browser tests skipped`
    : !existsSync(chromiumPath)
      ? `${chromiumPath} is not installed; browser tests skipped`
      : null;
if (missing) console.log(`# SKIP ${missing}`);

/**
 * Options for a test that runs in Chromium only: `it(name, chromiumOnly("needs page.clock"), fn)`.
 * In the window such a test is skipped with the reason given.
 */
export function chromiumOnly(reason) {
  return { skip: inWindow ? `Chromium only: ${reason}` : false };
}

/**
 * Options for a journey that fails in the window because of a known fault of the product that
 * is being mended elsewhere: it still runs there and reports, as a to-do, without failing the run.
 * In Chromium it counts as usual. Remove the mark with the mend.
 */
export function windowFault(fault) {
  return { todo: inWindow ? `fails in the window: ${fault}` : false };
}

/** The window's stand-in for a browser: contexts whose page is the window of a host. */
function windowBrowser() {
  return {
    newContext: async ({ viewport = { width: 1280, height: 850 } } = {}) => {
      const pages = [];
      const context = {
        _hostFor: (url) => unboundHostFor(url),
        newPage: async () => {
          if (pages.length) throw new Error("the window has one page: a second page is Chromium only");
          const page = new WindowPage(context, viewport);
          pages.push(page);
          return page;
        },
        pages: () => pages,
        addInitScript: async () => {
          throw new Error("context.addInitScript exists in Chromium only: mark this journey with chromiumOnly(...)");
        },
        close: async () => {
          for (const page of pages) await page.close();
        },
      };
      return context;
    },
    close: async () => {},
  };
}

/** Starts the stand-in and Chromium; `close` stops both. */
export async function startSuite() {
  let standin = await startStandin({ port: standinPort });
  const browser = inWindow ? windowBrowser() : await chromium.launch({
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
  /** A page on the host's origin (its entry address sets the session cookie), its start-up over. */
  const openPage = async (host) => {
    const context = await browser.newContext({ viewport: { width: 1280, height: 850 } });
    const page = await context.newPage();
    await page.goto(host.url);
    await startedUp(page);
    return { page, context };
  };
  return {
    get standin() {
      return standin;
    },
    browser,
    hook,
    openPage,
    /** Runs `fn` while the stand-in is down, as a sign-in service that does not answer, then starts it again. */
    withStandinStopped: async (fn) => {
      await standin.close();
      try {
        return await fn();
      } finally {
        standin = await startStandin({ port: standinPort });
      }
    },
    close: async () => {
      await browser?.close();
      await standin?.close();
    },
  };
}

/**
 * One back end with its own data folder: the loopback host in Chromium, its own window in the
 * window. `env` adds to its environment (the test endpoints, say).
 */
export async function startHost(env = {}) {
  if (inWindow) return startWindowHost({ binary: windowBinary, dialogModule: dialogDriver, env });
  return startHttpHost(env);
}

/** The loopback host of the back end; stops when standard input closes. */
async function startHttpHost(env) {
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

/** Calls a back-end command from inside the page, as the page's own bridge does: {value} or {error}. */
export function ipc(page, cmd, args = {}) {
  if (page instanceof WindowPage) return invokeInPage(page._session, cmd, args);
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

/**
 * Notes every back-end command the page sends from now until it loads another document (the
 * reload that ends a flow). `commands()` answers their names in order; `answered(cmd)` waits
 * until the page has had the answer to a `cmd` sent since.
 */
export async function recordCommands(page) {
  if (page instanceof WindowPage) {
    // The page's channel, wrapped where the page's own wrappers call through it; the notes live in
    // the session's storage, so they can still be read once a flow has reloaded the page.
    await page.evaluate(() => {
      const channel = window.webkit.messageHandlers.vantrel;
      const post = channel.postMessage;
      const key = "__vantrelHarnessCommands";
      sessionStorage.setItem(key, "[]");
      const note = (f) => {
        const all = JSON.parse(sessionStorage.getItem(key) ?? "[]");
        f(all);
        sessionStorage.setItem(key, JSON.stringify(all));
      };
      channel.postMessage = (message) => {
        let index;
        note((all) => { index = all.push({ cmd: message?.cmd, answered: false }) - 1; });
        const reply = post.call(channel, message);
        const settled = () => note((all) => { all[index].answered = true; });
        reply.then(settled, settled);
        return reply;
      };
    });
    const read = () => page.evaluate(() => JSON.parse(sessionStorage.getItem("__vantrelHarnessCommands") ?? "[]"));
    return {
      commands: async () => (await read()).map((c) => c.cmd),
      answered: (cmd) => page.waitForFunction((cmd) =>
        JSON.parse(sessionStorage.getItem("__vantrelHarnessCommands") ?? "[]").some((c) => c.cmd === cmd && c.answered), cmd),
    };
  }
  const sent = [];
  const answered = [];
  const waiting = [];
  let stopped = false;
  const cmdOf = (req) => {
    if (req.method() !== "POST" || !req.url().endsWith("/ipc/invoke")) return null;
    try {
      return JSON.parse(req.postData() ?? "{}").cmd ?? null;
    } catch {
      return null;
    }
  };
  page.on("framenavigated", (frame) => {
    if (frame === page.mainFrame()) stopped = true;
  });
  page.on("request", (req) => {
    const cmd = cmdOf(req);
    if (!stopped && cmd) sent.push(cmd);
  });
  page.on("response", (res) => {
    const cmd = cmdOf(res.request());
    if (!cmd) return;
    answered.push(cmd);
    for (const w of waiting.filter((w) => w.cmd === cmd)) w.resolve();
  });
  return {
    commands: async () => [...sent],
    answered: (cmd) => new Promise((resolve) => (answered.includes(cmd) ? resolve() : waiting.push({ cmd, resolve }))),
  };
}

export const pathOf = (page) => new URL(page.url()).pathname;

/**
 * Waits until the page loaded at the host's entry address has restored its session and left
 * "/" for the screen it chose. A pair stored before then could be read by that start-up too
 * and its refresh token spent twice, once by each document.
 */
export async function startedUp(page) {
  await page.waitForURL((u) => u.pathname !== "/", { timeout: 15000 });
}

/**
 * Waits until `check` (run here, in the test) answers true, looking again after each frame the
 * page draws; `timeout` only bounds a check that never comes true.
 */
export async function eventually(page, check, { timeout = 15000, what = "the condition" } = {}) {
  const end = Date.now() + (inWindow ? timeout * 2 : timeout);
  while (!(await check())) {
    if (Date.now() > end) throw new Error(`${what} did not come true within ${timeout} ms`);
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
  }
}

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
  await startedUp(page);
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
  // The window hands addresses to the desktop, whose handler here only writes them down.
  if (page instanceof WindowPage) return openedAddresses(page._host);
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

/** The session bus's activation environment: what services it starts from now on are given. */
function activationEnvironment(vars) {
  const dict = Object.entries(vars).map(([k, v]) => `'${k}': '${v}'`).join(", ");
  const r = spawnSync("gdbus", ["call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
    "--method", "org.freedesktop.DBus.UpdateActivationEnvironment", `{${dict}}`], { encoding: "utf8" });
  if (r.status !== 0) throw new Error(`activation environment: ${r.stderr}`);
}

function keyringLock(...args) {
  const r = spawnSync(keyringLockBinary, args, { encoding: "utf8" });
  if (r.status !== 0) throw new Error(`keyring-lock ${args[0]}: ${r.stderr || r.error}`);
}

/** Why a journey on a locked keyring cannot run here, or null. */
export const noKeyringLock = !existsSync(keyringLockBinary)
  ? `${keyringLockBinary} is not built`
  : !process.env.VANTREL_KEYRING_PASSWORD
    ? "the keyring's password is not known (run tests/browser/run.sh)"
    : null;

/**
 * Runs `body` with the session's login keyring locked, then unlocks it with its password (as
 * signing in to the desktop does), whatever `body` did. Asked to unlock, the keyring daemon
 * starts its password prompt; the prompt gets no display here, so the ask fails at once, as
 * when the owner dismisses it (in the window it would otherwise wait on the test's display).
 */
export async function withKeyringLocked(body) {
  const display = process.env.DISPLAY ?? "";
  activationEnvironment({ DISPLAY: "", WAYLAND_DISPLAY: "" });
  try {
    keyringLock("lock");
    return await body({ unlock: () => keyringLock("unlock", process.env.VANTREL_KEYRING_PASSWORD) });
  } finally {
    try {
      keyringLock("unlock", process.env.VANTREL_KEYRING_PASSWORD);
    } finally {
      activationEnvironment({ DISPLAY: display, WAYLAND_DISPLAY: process.env.WAYLAND_DISPLAY ?? "" });
    }
  }
}
