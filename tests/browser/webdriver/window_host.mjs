// The real window as a journey's host: the test build of the application
// (`vantrel-loopback --automation`) started by a WebKitWebDriver of its own,
// with its own data, configuration and cache folders, a desktop handler that
// records the addresses the application opens instead of starting a browser,
// and the dialog driver module (tests/gui/dialog_driver.c) that reports the
// window's native dialogs and answers them for the journey.
//
// The display, the session bus and the unlocked keyring come from the
// environment (tests/browser/run.sh), as for the other real-window tests.

import { spawn } from "node:child_process";
import {
  chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, watch, writeFileSync,
} from "node:fs";
import { createServer as createNetServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { WebDriver, isGoneError } from "./client.mjs";
import { WindowPage, grabScreen, materialiseFiles, scaleTimeout } from "./page.mjs";

export const ORIGIN = "app://localhost";

/** Kinds of address and file the recorder stands in for, so nothing outside ever starts. */
const HANDLED_TYPES = [
  "x-scheme-handler/http", "x-scheme-handler/https", "x-scheme-handler/mailto", "x-scheme-handler/tel",
  "inode/directory", "application/pdf", "text/csv", "text/plain", "image/png", "image/jpeg",
  "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "application/vnd.ms-excel",
];

const live = [];

/** The newest running window that no page drives yet (what page.goto(host.url) opens). */
export function unboundHostFor(url) {
  if (!String(url).startsWith(ORIGIN)) throw new Error(`the window shows only its own page, not ${url}`);
  const host = [...live].reverse().find((h) => !h.page);
  if (!host) throw new Error(`no running window is free for ${url}: start one with startHost()`);
  return host;
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createNetServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

/** Children of `pid` (the driver's application, say), from /proc: each thread lists its own. */
function childrenOf(pid) {
  const tasks = join("/proc", String(pid), "task");
  try {
    return [...new Set(readdirSync(tasks).flatMap((task) => {
      try {
        return readFileSync(join(tasks, task, "children"), "utf8").split(/\s+/).filter(Boolean).map(Number);
      } catch {
        return [];
      }
    }))];
  } catch {
    return [];
  }
}

const alive = (pid) => {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
};

/**
 * Waits until the processes `pids` have ended (they are not ours to wait on, so their ids are
 * looked at again every tenth of a second); ends any still there after `ms` by its id.
 */
async function ended(pids, ms) {
  const end = Date.now() + ms;
  while (pids.some(alive) && Date.now() < end) await new Promise((r) => setTimeout(r, 100));
  for (const pid of pids.filter(alive)) process.kill(pid, "SIGKILL");
}

/** Installs the address recorder as the desktop's handler, in the folders the application reads. */
function installOpenerRecorder(scratch, log, dataHome, configHome) {
  const bin = join(scratch, "bin");
  mkdirSync(bin, { recursive: true });
  const recorder = join(bin, "record-opened");
  writeFileSync(recorder, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${log}'\n`);
  chmodSync(recorder, 0o755);
  const apps = join(dataHome, "applications");
  mkdirSync(apps, { recursive: true });
  writeFileSync(join(apps, "vantrel-test-opener.desktop"), [
    "[Desktop Entry]", "Type=Application", "Name=Opened address recorder", `Exec=${recorder} %u`, "NoDisplay=true",
    `MimeType=${HANDLED_TYPES.join(";")};`, "",
  ].join("\n"));
  mkdirSync(configHome, { recursive: true });
  writeFileSync(join(configHome, "mimeapps.list"),
    ["[Default Applications]", ...HANDLED_TYPES.map((t) => `${t}=vantrel-test-opener.desktop`), ""].join("\n"));
}

/**
 * Listens for the dialog driver module of the application: each line it sends describes a dialog
 * just shown; `answer` sends one back.
 */
/**
 * A save dialog the dialog driver reported, as the loopback host announces its question: the
 * proposed name, and each filter's extensions read back from its case-blind patterns.
 */
function saveDialogAsked(dialog) {
  const extension = (rule) => (rule === "*" ? "*" : rule.replace(/^\*\./, "").replace(/\[(.)(.)\]/g, "$1"));
  return {
    kind: "save",
    title: dialog.title,
    defaultPath: dialog.name,
    filters: (dialog.filters ?? []).map((f) => ({ name: f.name, extensions: f.rules.map(extension) })),
  };
}

async function dialogChannel(path, onDialog) {
  let socket = null;
  const pending = [];
  const server = createNetServer((s) => {
    socket = s;
    for (const line of pending.splice(0)) s.write(line);
    createInterface({ input: s }).on("line", (line) => {
      try {
        onDialog(JSON.parse(line));
      } catch (error) {
        console.error(`dialog driver: ${error.message}: ${line}`);
      }
    });
    s.on("error", () => undefined);
  });
  await new Promise((r) => server.listen(path, r));
  return {
    answer: (line) => (socket ? socket.write(line) : pending.push(line)),
    close: () => new Promise((r) => {
      socket?.destroy();
      server.close(() => r());
    }),
  };
}

/**
 * Starts the application in its own folders under WebDriver and waits for its page. `env` adds
 * to (or replaces) the application's environment, as for the loopback host.
 */
export async function startWindowHost({ binary, dialogModule, env = {} }) {
  const scratch = mkdtempSync(join(tmpdir(), "vantrel-window-"));
  const opened = join(scratch, "opened.log");
  // A journey may name the folders itself (to look at the database afterwards, say).
  const dataHome = env.XDG_DATA_HOME ?? join(scratch, "data");
  const configHome = env.XDG_CONFIG_HOME ?? join(scratch, "config");
  installOpenerRecorder(scratch, opened, dataHome, configHome);
  const host = {
    url: `${ORIGIN}/`,
    origin: ORIGIN,
    scratch,
    page: null,
    session: null,
    openedLog: opened,
    dataHome,
    configHome,
  };

  const dialogs = await dialogChannel(join(scratch, "dialogs.sock"), (dialog) => {
    if (host.page) host.page._nativeDialog(dialog);
    else dialogs.answer(`dismiss ${dialog.id}\n`);
  });
  /** Answers a dialog: "accept", "dismiss", or "files" with the chosen paths. */
  host.answerDialog = (id, how, paths = []) => {
    if (how === "files") dialogs.answer(`files ${id} ${paths.length}\n${paths.map((p) => `${p}\n`).join("")}`);
    else dialogs.answer(`${how} ${id}\n`);
  };
  // Save dialogs no journey listens for as a page event wait here, for `host.dialogs`: the same
  // questions the loopback host announces, so one journey answers either target.
  const shownSaves = [];
  const awaitingSave = [];
  const openSaves = [];
  host._unheardSave = (dialog) => {
    openSaves.push(dialog.id);
    const shown = saveDialogAsked(dialog);
    const waiting = awaitingSave.shift();
    if (waiting) waiting(shown);
    else shownSaves.push(shown);
  };
  /**
   * The window's save dialogs, answered as the user would: `next()` resolves with the next one
   * ({kind: "save", defaultPath, filters}); `answer(path)` chooses a file in the oldest one still
   * open, `answer(null)` cancels it.
   */
  host.dialogs = {
    next: () => (shownSaves.length ? Promise.resolve(shownSaves.shift()) : new Promise((r) => awaitingSave.push(r))),
    answer: (value) => {
      const id = openSaves.shift();
      if (id === undefined) throw new Error("host.dialogs.answer: no save dialog is open");
      if (value === null) host.answerDialog(id, "dismiss");
      else host.answerDialog(id, "files", [value]);
    },
  };
  let uploads = 0;
  host.freshFolder = (kind) => {
    const dir = join(scratch, kind, String(++uploads));
    mkdirSync(dir, { recursive: true });
    return dir;
  };
  host.materialise = (files) => materialiseFiles(files, join(scratch, "uploads"));
  host.grab = (rect) => grabScreen(process.env.DISPLAY, rect);

  const driverEnv = {
    ...process.env,
    XDG_DATA_HOME: dataHome,
    XDG_CONFIG_HOME: configHome,
    XDG_CACHE_HOME: join(scratch, "cache"),
    NO_AT_BRIDGE: "1",
    // As an Australian desktop runs it: the page writes numbers and dates in the user's locale.
    // (Where that locale is not installed, WebKit falls back to US English, which groups digits
    // alike; a bare "C" locale would write 1500.50 for 1,500.50.)
    LANG: "en_AU.UTF-8",
    LC_ALL: "",
    GTK_MODULES: [process.env.GTK_MODULES, dialogModule].filter(Boolean).join(":"),
    VANTREL_TEST_DIALOG_SOCKET: join(scratch, "dialogs.sock"),
    ...env,
  };
  const logLines = [];
  host.log = () => logLines.join("\n");
  let driver;
  let exited;
  let webdriver;
  /** Starts the driver on a port the kernel just gave out; false when another program took it first. */
  const startDriver = async () => {
    const port = await freePort();
    driver = spawn("WebKitWebDriver", [`--host=127.0.0.1`, `--port=${port}`], { env: driverEnv, stdio: ["ignore", "pipe", "pipe"] });
    for (const stream of [driver.stdout, driver.stderr]) {
      createInterface({ input: stream }).on("line", (line) => {
        logLines.push(line);
        if (logLines.length > 200) logLines.shift();
      });
    }
    exited = new Promise((r) => driver.once("exit", r));
    webdriver = new WebDriver(`http://127.0.0.1:${port}`, { limitMs: 180000 });
    // The driver answers its status once it listens; it prints nothing to wait on.
    const deadline = Date.now() + 30000;
    for (;;) {
      if (driver.exitCode !== null) return false;
      try {
        await webdriver.ready();
        return true;
      } catch (error) {
        if (Date.now() > deadline) throw error;
        await new Promise((r) => setTimeout(r, 50));
      }
    }
  };

  const stop = async () => {
    if (live.includes(host)) live.splice(live.indexOf(host), 1);
    // The application and, below it, the web view's own processes.
    const app = driver ? childrenOf(driver.pid) : [];
    const processes = [...app, ...app.flatMap(childrenOf)];
    if (host.session) await host.session.end().catch(() => undefined);
    // Ending the session closes the window, and the application ends with it; one that does
    // not is ended by its id.
    await ended(processes, 10000);
    if (driver) {
      driver.kill("SIGTERM");
      await exited;
    }
    await dialogs.close();
    rmSync(scratch, { recursive: true, force: true, maxRetries: 5 });
  };
  host.stop = stop;
  /** A page bound to this window, for a script that is not a harness journey (viewport as given). */
  host.openPage = async (viewport) => {
    const page = new WindowPage({ _hostFor: () => host, close: async () => {} }, viewport);
    await page._bind(host);
    return page;
  };

  try {
    let started = false;
    for (let attempt = 0; attempt < 3 && !started; attempt++) started = await startDriver();
    if (!started) throw new Error(`WebKitWebDriver did not start: ${host.log()}`);
    host.session = await webdriver.newSession({
      // The journey waits for what it expects itself; the page replaces itself on sign-in and sign-out.
      pageLoadStrategy: "none",
      "webkitgtk:browserOptions": { binary, args: ["--automation"] },
    });
    await host.session.setTimeouts({ script: 150000 });
    live.push(host);
    await waitForOwnPage(host);
  } catch (error) {
    await stop().catch(() => undefined);
    throw error;
  }

  /**
   * Calls a back-end command through the page's own channel. A call that makes the page load
   * another document loses its answer with the document: it answers undefined then.
   */
  host.invoke = async (cmd, args = {}) => {
    try {
      const r = await invokeInPage(host.session, cmd, args);
      if ("error" in r) throw new Error(`${cmd}: ${r.error}`);
      return r.value;
    } catch (error) {
      if (isGoneError(error)) return undefined;
      throw error;
    }
  };
  return host;
}

/** Waits for the application's own page to have loaded in the window. */
async function waitForOwnPage(host) {
  const end = Date.now() + scaleTimeout(30000);
  for (;;) {
    const state = await host.session.execute("return [location.protocol, document.readyState, !!(window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.vantrel)]")
      .catch(() => null);
    if (state && state[0] === "app:" && state[1] === "complete" && state[2]) return;
    if (Date.now() > end) throw new Error(`the window never showed its page (${JSON.stringify(state)}): ${host.log()}`);
    await host.session.executeAsync("requestAnimationFrame(() => arguments[0]())").catch(() => undefined);
  }
}

/** One command through the page's channel, as the page's own bridge sends it: {value} or {error}. */
export async function invokeInPage(session, cmd, args) {
  for (;;) {
    const r = await session.executeAsync(`const [cmd, args, done] = arguments;
const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.vantrel;
if (!channel) { done({ retry: true }); return; }
channel.postMessage({ cmd, args }).then(
  (reply) => done({ value: typeof reply === "string" ? JSON.parse(reply) : null }),
  (e) => done({ error: e && e.message !== undefined ? e.message : String(e) }));`, [cmd, args]);
    if (!r.retry) return r;
    await session.executeAsync("requestAnimationFrame(() => arguments[0]())").catch(() => undefined);
  }
}

/**
 * The addresses the application asks the desktop to open from now on; `next()` waits for one
 * (a minute at most: an address that never comes fails the step rather than the whole run).
 */
export function openedAddresses(host) {
  const read = () => (existsSync(host.openedLog) ? readFileSync(host.openedLog, "utf8").split("\n").filter(Boolean) : []);
  const start = read().length;
  const opened = [];
  let taken = 0;
  const waiting = [];
  const collect = () => {
    const all = read().slice(start);
    while (opened.length < all.length) opened.push(all[opened.length]);
    while (waiting.length && taken < opened.length) waiting.shift()(opened[taken++]);
  };
  const watcher = watch(host.scratch, collect);
  const stop = host.stop;
  host.stop = async () => {
    watcher.close();
    await stop();
  };
  return {
    opened,
    next: () => {
      collect();
      if (taken < opened.length) return Promise.resolve(opened[taken++]);
      return new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error("the window opened no address within a minute")), 60000);
        waiting.push((url) => {
          clearTimeout(timer);
          resolve(url);
        });
      });
    },
  };
}
