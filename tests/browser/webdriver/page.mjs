// The page of the real window as a journey sees it: the subset of
// Playwright's Page, Locator, Keyboard and Mouse that the journeys use,
// carried out over WebDriver (client.mjs) with the locator engine running
// inside the page (in_page.mjs).
//
// Waiting works as in Playwright: an action waits for its element to be
// attached, visible, stable for an animation frame, enabled (and editable for
// fill) and not covered, then acts; `waitFor`, `waitForURL` and
// `waitForFunction` look again on every animation frame. The only clock is
// each step's bound (Playwright's 30 s unless the journey gives one; the
// journey's own bounds are doubled, as the window is slower to start than a
// browser tab), which ends a stuck step with what was last seen.
//
// Native dialogs of the window (the dialog plug-in's message, confirmation,
// open and save dialogs) reach the page as Playwright's events: "dialog"
// (message() / accept() / dismiss()), "filechooser" (setFiles() / cancel())
// and, for a save dialog while someone listens for it, "download"
// (suggestedFilename() / path() / saveAs() / cancel()). A save dialog nobody
// listens for waits for the journey's `host.dialogs`; any other dialog nobody
// listens for is dismissed, as Playwright does with script dialogs.

import { execFile } from "node:child_process";
import { EventEmitter } from "node:events";
import { copyFileSync, existsSync, mkdirSync, statSync, watch, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { promisify } from "node:util";
import { ELEMENT, WebDriverError, isGoneError, keyChord } from "./client.mjs";
import { pageRuntime } from "./in_page.mjs";

const DEFAULT_TIMEOUT_MS = 30000;
/** A journey's own bound, as the window keeps it (see the top of the file). */
export const scaleTimeout = (ms) => (ms === undefined ? DEFAULT_TIMEOUT_MS : ms === 0 ? 0 : ms * 2);
/** How long the page looks again by itself before it answers: keeps each script short. */
const ROUND_MS = 400;

const RUNTIME = `(${pageRuntime.toString()})()`;

/** Tools the window does not have; a journey that needs them is marked Chromium-only. */
export class ChromiumOnlyError extends Error {
  constructor(what) {
    super(`${what} exists in Chromium only: mark this journey with chromiumOnly(...)`);
  }
}

const CHROMIUM_ONLY_EVENTS = new Set(["request", "response", "requestfinished", "requestfailed", "framenavigated",
  "console", "pageerror", "route", "websocket", "worker", "popup", "frameattached", "load", "domcontentloaded"]);

function textArg(value) {
  return value instanceof RegExp ? { regexp: { source: value.source, flags: value.flags } } : value;
}

/** A function given by the journey, as source the page can run. */
function functionSource(fn) {
  if (typeof fn === "string") return `(() => (${fn}))`;
  const text = fn.toString();
  try {
    // Only parsed here, to tell an expression from a method written in shorthand ("name(args) {").
    new Function(`return (${text});`);
    return `(${text})`;
  } catch {
    return text.startsWith("async") ? `(async function ${text.replace(/^async\s+/, "")})` : `(function ${text})`;
  }
}

const until = (ms) => Date.now() + ms;

export class WindowPage extends EventEmitter {
  /**
   * `host`: the running window (window_host.mjs) whose session this page drives; `viewport`:
   * the size the journey asked for, given to the window when the page is bound.
   */
  constructor(context, viewport) {
    super();
    this._context = context;
    this._viewport = viewport ?? null;
    this._host = null;
    this._href = "about:blank";
    this._closed = false;
    this.keyboard = new Keyboard(this);
    this.mouse = new Mouse(this);
  }

  // ---- binding to the window ----------------------------------------------------------------

  async _bind(host) {
    this._host = host;
    host.page = this;
    if (this._viewport) await this.setViewportSize(this._viewport);
  }

  get _session() {
    if (!this._host) throw new Error("this page has no window yet: open it with page.goto(host.url) first");
    return this._host.session;
  }

  context() {
    return this._context;
  }

  isClosed() {
    return this._closed;
  }

  async close() {
    this._closed = true;
    if (this._host?.page === this) this._host.page = null;
  }

  async bringToFront() {}

  // ---- scripts ------------------------------------------------------------------------------

  /**
   * Element handles in an argument travel as WebDriver element references, which the driver
   * turns back into elements only as whole arguments: each is sent as an argument of its own
   * and named by its place in `refs`.
   */
  _encode(value, refs) {
    if (value instanceof ElementHandle) return { __vantrelRef: refs.push({ [ELEMENT]: value._id }) - 1 };
    if (value && typeof value === "object" && ELEMENT in value) return { __vantrelRef: refs.push(value) - 1 };
    if (Array.isArray(value)) return value.map((v) => this._encode(v, refs));
    if (value && typeof value === "object" && value.constructor === Object) {
      return Object.fromEntries(Object.entries(value).map(([k, v]) => [k, this._encode(v, refs)]));
    }
    return value;
  }

  _decode(value) {
    if (value && typeof value === "object" && !Array.isArray(value) && ELEMENT in value) {
      return new ElementHandle(this, value[ELEMENT]);
    }
    if (Array.isArray(value)) return value.map((v) => this._decode(v));
    if (value && typeof value === "object") {
      return Object.fromEntries(Object.entries(value).map(([k, v]) => [k, this._decode(v)]));
    }
    return value;
  }

  /**
   * Runs `body`, a page-side function (runtime, ...args) that may answer a promise, and answers
   * its value. Notes the page's address on the way, so `url()` can answer at once.
   */
  async _run(body, args = []) {
    const script = `const done = arguments[arguments.length - 1];
const elements = Array.prototype.slice.call(arguments, 1, -1);
const revive = (v) => v === null || typeof v !== "object" ? v
  : Array.isArray(v) ? v.map(revive)
  : typeof v.__vantrelRef === "number" ? elements[v.__vantrelRef]
  : Object.fromEntries(Object.entries(v).map(([k, x]) => [k, revive(x)]));
const args = revive(arguments[0]);
const href = () => location.href;
let rt;
try { rt = ${RUNTIME}; } catch (e) { done({ e: "runtime: " + e.message, href: href() }); return; }
Promise.resolve().then(() => (${body})(rt, ...args)).then(
  (v) => done({ v: v === undefined ? null : v, u: v === undefined, href: href() }),
  (e) => done({ e: (e && e.message !== undefined) ? e.message : String(e), href: href() }));`;
    const refs = [];
    const encoded = this._encode(args, refs);
    const answer = await this._session.executeAsync(script, [encoded, ...refs]);
    if (answer?.href) this._href = answer.href;
    if (answer && "e" in answer) throw new Error(answer.e);
    return answer?.u ? undefined : this._decode(answer?.v);
  }

  /** As `_run`, looking again after a document that went away under the script. */
  async _retrying(what, timeout, attempt) {
    const end = until(timeout);
    let last = "";
    for (;;) {
      try {
        const result = await attempt(Math.max(0, Math.min(ROUND_MS, end - Date.now())));
        if (result.done) return result.value;
        last = result.reason ?? last;
      } catch (error) {
        if (!isGoneError(error)) throw error;
        last = "the page was replaced";
        // No document to wait on while the next one loads: look again shortly.
        await new Promise((r) => setTimeout(r, 20));
      }
      if (Date.now() >= end) throw new Error(`${what}: not done after ${timeout} ms (${last || "nothing seen"}) at ${this._href}`);
    }
  }

  // ---- navigation ---------------------------------------------------------------------------

  url() {
    return this._href;
  }

  async goto(url, options = {}) {
    if (!this._host) {
      const host = this._context._hostFor(url);
      await this._bind(host);
    }
    await this._navigate(() => this._session.navigate(url), scaleTimeout(options.timeout));
  }

  async reload(options = {}) {
    await this._navigate(() => this._session.refresh(), scaleTimeout(options.timeout));
  }

  /** Starts a navigation and waits for the new document to have loaded. */
  async _navigate(start, timeout) {
    const mark = `m${Math.random().toString(36).slice(2)}`;
    await this._run((rt, mark) => { window.__vantrelHarnessMark = mark; }, [mark]).catch(() => undefined);
    await start();
    await this._retrying("page load", timeout, async (budget) => {
      const state = await this._run((rt, mark, budget) => new Promise((resolve) => {
        const end = performance.now() + budget;
        const look = () => {
          const fresh = window.__vantrelHarnessMark !== mark && document.readyState === "complete";
          if (fresh || performance.now() >= end) return resolve(fresh);
          setTimeout(look, 16);
        };
        look();
      }), [mark, budget]);
      return { done: state, reason: "the document is still loading" };
    });
  }

  async waitForURL(match, options = {}) {
    const test = typeof match === "function" ? match
      : match instanceof RegExp ? (u) => match.test(u.href)
        : (u) => u.href === match || u.href === new URL(match, u).href;
    await this._retrying(`waitForURL(${match})`, scaleTimeout(options.timeout), async (budget) => {
      // The address is looked at in the page, frame by frame; the test runs here.
      const deadline = until(budget);
      for (;;) {
        const href = await this._run((rt) => new Promise((r) => requestAnimationFrame(() => r(location.href))));
        if (test(new URL(href))) {
          const loaded = await this._run(() => document.readyState === "complete");
          if (loaded) return { done: true };
        }
        if (Date.now() >= deadline) return { done: false, reason: `at ${href}` };
      }
    });
  }

  // ---- evaluation ---------------------------------------------------------------------------

  async evaluate(fn, arg) {
    return this._run(`(rt, arg) => ${functionSource(fn)}(arg)`, [arg]);
  }

  async evaluateHandle(fn, arg) {
    return this.evaluate(fn, arg);
  }

  async waitForFunction(fn, arg, options = {}) {
    const polling = typeof options.polling === "number" ? options.polling : null;
    return this._retrying("waitForFunction", scaleTimeout(options.timeout), async (budget) => {
      const round = await this._run(`(rt, arg, budget, polling) => new Promise((resolve, reject) => {
        const end = performance.now() + budget;
        const fn = ${functionSource(fn)};
        const look = async () => {
          let value;
          try { value = await fn(arg); } catch (e) { reject(e); return; }
          if (value) return resolve({ ok: true, value });
          if (performance.now() >= end) return resolve({ ok: false });
          if (polling === null) requestAnimationFrame(look); else setTimeout(look, polling);
        };
        look();
      })`, [arg, budget, polling]);
      return round.ok ? { done: true, value: round.value } : { done: false, reason: "still false" };
    });
  }

  async title() {
    return this._run(() => document.title);
  }

  async content() {
    return this._run(() => document.documentElement.outerHTML);
  }

  // ---- locators -----------------------------------------------------------------------------

  locator(selector, options) {
    return new Locator(this, [{ kind: "css", selector }]).filter(options);
  }

  getByRole(role, options = {}) {
    return new Locator(this, []).getByRole(role, options);
  }

  getByText(text, options) {
    return new Locator(this, []).getByText(text, options);
  }

  getByLabel(text, options) {
    return new Locator(this, []).getByLabel(text, options);
  }

  getByPlaceholder(text, options) {
    return new Locator(this, []).getByPlaceholder(text, options);
  }

  getByTestId(id) {
    return new Locator(this, []).getByTestId(id);
  }

  getByTitle(text, options) {
    return new Locator(this, []).getByTitle(text, options);
  }

  getByAltText(text, options) {
    return new Locator(this, []).getByAltText(text, options);
  }

  // ---- window -------------------------------------------------------------------------------

  viewportSize() {
    return this._viewport;
  }

  /** Sizes the window so that the page's viewport is `width` × `height`. */
  async setViewportSize({ width, height }) {
    let rect = { width, height };
    for (let i = 0; i < 3; i++) {
      await this._session.setWindowRect(rect);
      const inner = await this._run(() => new Promise((r) => requestAnimationFrame(() => r([innerWidth, innerHeight]))));
      if (inner[0] === width && inner[1] === height) break;
      rect = { width: rect.width + width - inner[0], height: rect.height + height - inner[1] };
    }
    this._viewport = { width, height };
  }

  /**
   * A picture of the window as drawn on the display (a native dialog over it included), taken
   * once the page has drawn twice. `fullPage` gives the view only: the window scrolls its panes.
   */
  async screenshot(options = {}) {
    await this._run(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r()))));
    const rect = await this._session.windowRect();
    let clip = { x: 0, y: 0, width: rect.width, height: rect.height };
    if (options.clip) clip = options.clip;
    const png = await this._host.grab({
      x: Math.round(rect.x + clip.x), y: Math.round(rect.y + clip.y),
      width: Math.max(1, Math.round(clip.width)), height: Math.max(1, Math.round(clip.height)),
    });
    if (options.path) {
      mkdirSync(dirname(options.path), { recursive: true });
      writeFileSync(options.path, png);
    }
    return png;
  }

  // ---- events -------------------------------------------------------------------------------

  on(event, listener) {
    if (CHROMIUM_ONLY_EVENTS.has(event)) throw new ChromiumOnlyError(`page.on("${event}")`);
    return super.on(event, listener);
  }

  once(event, listener) {
    if (CHROMIUM_ONLY_EVENTS.has(event)) throw new ChromiumOnlyError(`page.once("${event}")`);
    return super.once(event, listener);
  }

  addListener(event, listener) {
    return this.on(event, listener);
  }

  async waitForEvent(event, options = {}) {
    if (CHROMIUM_ONLY_EVENTS.has(event)) throw new ChromiumOnlyError(`page.waitForEvent("${event}")`);
    const { predicate, timeout } = typeof options === "function" ? { predicate: options } : options;
    const bound = scaleTimeout(timeout);
    return new Promise((resolve, reject) => {
      const timer = bound ? setTimeout(() => {
        this.off(event, listener);
        reject(new Error(`waitForEvent("${event}"): none after ${bound} ms`));
      }, bound) : null;
      const listener = async (value) => {
        if (predicate && !(await predicate(value))) return;
        clearTimeout(timer);
        this.off(event, listener);
        resolve(value);
      };
      super.on(event, listener);
    });
  }

  /** A native dialog the window shows (from the dialog driver module), as the page's event. */
  _nativeDialog(dialog) {
    if (dialog.kind === "message") {
      const d = new Dialog(this._host, dialog);
      if (this.listenerCount("dialog")) this.emit("dialog", d);
      else d.dismiss();
    } else if (dialog.kind === "file" && dialog.action === "save" && this.listenerCount("download")) {
      this.emit("download", new Download(this._host, dialog));
    } else if (dialog.kind === "file" && this.listenerCount("filechooser")) {
      this.emit("filechooser", new FileChooser(this, dialog));
    } else if (dialog.kind === "file" && dialog.action === "save" && this._host._unheardSave) {
      this._host._unheardSave(dialog);
    } else {
      this._host.answerDialog(dialog.id, "dismiss");
    }
  }

  // ---- what the window cannot do ------------------------------------------------------------

  async route() {
    throw new ChromiumOnlyError("page.route");
  }

  async unroute() {
    throw new ChromiumOnlyError("page.unroute");
  }

  get clock() {
    throw new ChromiumOnlyError("page.clock");
  }

  async waitForResponse() {
    throw new ChromiumOnlyError("page.waitForResponse");
  }

  async waitForRequest() {
    throw new ChromiumOnlyError("page.waitForRequest");
  }

  mainFrame() {
    throw new ChromiumOnlyError("page.mainFrame");
  }
}

// ---- native dialogs ---------------------------------------------------------------------------

class Dialog {
  constructor(host, info) {
    this._host = host;
    this._info = info;
  }

  message() {
    return this._info.text;
  }

  type() {
    return this._info.buttons.length > 1 ? "confirm" : "alert";
  }

  defaultValue() {
    return "";
  }

  async accept() {
    this._host.answerDialog(this._info.id, "accept");
  }

  async dismiss() {
    this._host.answerDialog(this._info.id, "dismiss");
  }
}

class FileChooser {
  constructor(page, info) {
    this._page = page;
    this._info = info;
  }

  page() {
    return this._page;
  }

  element() {
    return null;
  }

  isMultiple() {
    return this._info.multiple;
  }

  /** The dialog's title and filters, as the window shows them. */
  info() {
    return this._info;
  }

  async setFiles(files) {
    const paths = this._page._host.materialise(files);
    if (paths.length === 0) return this.cancel();
    this._page._host.answerDialog(this._info.id, "files", paths);
  }

  async cancel() {
    this._page._host.answerDialog(this._info.id, "dismiss");
  }
}

class Download {
  constructor(host, info) {
    this._host = host;
    this._info = info;
    this._saved = null;
  }

  suggestedFilename() {
    return this._info.name;
  }

  url() {
    return "";
  }

  async failure() {
    return null;
  }

  /** Saves where the harness chooses and answers the path once the file is there. */
  async path() {
    if (!this._saved) this._saved = this._saveTo(join(this._host.freshFolder("downloads"), this._info.name || "download"));
    return this._saved;
  }

  async saveAs(path) {
    if (this._saved) {
      copyFileSync(await this._saved, path);
      return;
    }
    this._saved = this._saveTo(path);
    await this._saved;
  }

  async cancel() {
    this._host.answerDialog(this._info.id, "dismiss");
  }

  /** The back end writes the chosen file once the dialog closes; it is read once it is there. */
  async _saveTo(path) {
    mkdirSync(dirname(path), { recursive: true });
    const appeared = fileAppears(path, DEFAULT_TIMEOUT_MS * 2);
    this._host.answerDialog(this._info.id, "files", [path]);
    await appeared;
    return path;
  }
}

/** Resolves once `path` exists (written whole: the back end writes beside it and renames). */
function fileAppears(path, timeout) {
  return new Promise((resolve, reject) => {
    const there = () => existsSync(path) && statSync(path).isFile();
    if (there()) return resolve();
    const watcher = watch(dirname(path), () => {
      if (!there()) return;
      clearTimeout(timer);
      watcher.close();
      resolve();
    });
    const timer = setTimeout(() => {
      watcher.close();
      reject(new Error(`${path} was never written`));
    }, timeout);
  });
}

// ---- keyboard and mouse -----------------------------------------------------------------------

class Keyboard {
  constructor(page) {
    this._page = page;
  }

  async press(chord) {
    await this._page._session.actions([{ type: "key", id: "keyboard", actions: keyChord(chord) }]);
  }

  async down(key) {
    const [down] = keyChord(key);
    await this._page._session.actions([{ type: "key", id: "keyboard", actions: [down] }]);
  }

  async up(key) {
    const chord = keyChord(key);
    await this._page._session.actions([{ type: "key", id: "keyboard", actions: [chord[chord.length - 1]] }]);
  }

  async type(text) {
    const actions = [...text].flatMap((c) => [{ type: "keyDown", value: c }, { type: "keyUp", value: c }]);
    await this._page._session.actions([{ type: "key", id: "keyboard", actions }]);
  }

  async insertText(text) {
    await this._page._run((rt, text) => { document.execCommand("insertText", false, text); }, [text]);
  }
}

class Mouse {
  constructor(page) {
    this._page = page;
  }

  _pointer(actions) {
    return this._page._session.actions([{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions }]);
  }

  async move(x, y) {
    await this._pointer([{ type: "pointerMove", x: Math.round(x), y: Math.round(y), origin: "viewport" }]);
  }

  async down({ button = "left" } = {}) {
    await this._pointer([{ type: "pointerDown", button: buttonNumber(button) }]);
  }

  async up({ button = "left" } = {}) {
    await this._pointer([{ type: "pointerUp", button: buttonNumber(button) }]);
  }

  async click(x, y, { button = "left", clickCount = 1 } = {}) {
    const b = buttonNumber(button);
    const presses = Array.from({ length: clickCount }, () => [{ type: "pointerDown", button: b }, { type: "pointerUp", button: b }]).flat();
    await this._pointer([{ type: "pointerMove", x: Math.round(x), y: Math.round(y), origin: "viewport" }, ...presses]);
  }

  async wheel(deltaX, deltaY) {
    await this._page._session.actions([{ type: "wheel", id: "wheel", actions: [{ type: "scroll", x: 1, y: 1, deltaX, deltaY, origin: "viewport" }] }]);
  }
}

const buttonNumber = (b) => ({ left: 0, middle: 1, right: 2 })[b] ?? 0;

// ---- locators ---------------------------------------------------------------------------------

export class Locator {
  constructor(page, steps, refs = []) {
    this._page = page;
    this._steps = steps;
    this._refs = refs;
  }

  _with(...steps) {
    return new Locator(this._page, [...this._steps, ...steps], this._refs);
  }

  /** Another locator's chain, made to run below this one (its element references renumbered). */
  _inner(other) {
    if (!(other instanceof Locator)) throw new Error("has/hasNot take a locator");
    const offset = this._refs.length;
    const steps = other._steps.map((s) => (s.kind === "ref" ? { ...s, index: s.index + offset } : s));
    return { steps, refs: other._refs };
  }

  toString() {
    return `locator(${JSON.stringify(this._steps)})`;
  }

  page() {
    return this._page;
  }

  locator(selector, options) {
    if (selector instanceof Locator) {
      const inner = this._inner(selector);
      return new Locator(this._page, [...this._steps, ...inner.steps], [...this._refs, ...inner.refs]);
    }
    return this._with({ kind: "css", selector }).filter(options);
  }

  getByRole(role, options = {}) {
    const { name, exact, includeHidden, level, checked, pressed, selected, expanded, disabled } = options;
    return this._with({
      kind: "role", role, name: name === undefined ? undefined : textArg(name), exact: !!exact,
      includeHidden: !!includeHidden, level, checked, pressed, selected, expanded, disabled,
    });
  }

  getByText(text, { exact = false } = {}) {
    return this._with({ kind: "text", text: textArg(text), exact });
  }

  getByLabel(text, { exact = false } = {}) {
    return this._with({ kind: "label", text: textArg(text), exact });
  }

  getByPlaceholder(text, { exact = false } = {}) {
    return this._with({ kind: "placeholder", text: textArg(text), exact });
  }

  getByTitle(text, { exact = false } = {}) {
    return this._with({ kind: "title", text: textArg(text), exact });
  }

  getByAltText(text, { exact = false } = {}) {
    return this._with({ kind: "alt", text: textArg(text), exact });
  }

  getByTestId(id) {
    return this._with({ kind: "testid", value: id });
  }

  filter(options) {
    if (!options) return this;
    const { hasText, hasNotText, has, hasNot, visible } = options;
    if (hasText === undefined && hasNotText === undefined && !has && !hasNot && visible === undefined) return this;
    let refs = this._refs;
    const step = { kind: "filter", visible };
    if (hasText !== undefined) step.hasText = textArg(hasText);
    if (hasNotText !== undefined) step.hasNotText = textArg(hasNotText);
    for (const [key, other] of [["has", has], ["hasNot", hasNot]]) {
      if (!other) continue;
      const inner = new Locator(this._page, [], refs)._inner(other);
      step[key] = inner.steps;
      refs = [...refs, ...inner.refs];
    }
    return new Locator(this._page, [...this._steps, step], refs);
  }

  first() {
    return this._with({ kind: "nth", index: 0 });
  }

  last() {
    return this._with({ kind: "nth", index: -1 });
  }

  nth(index) {
    return this._with({ kind: "nth", index });
  }

  // ---- reading without waiting ----------------------------------------------------------------

  async count() {
    return this._all((rt, els) => els.length);
  }

  async all() {
    const n = await this.count();
    return Array.from({ length: n }, (_, i) => this.nth(i));
  }

  async allTextContents() {
    return this._all((rt, els) => els.map((e) => e.textContent ?? ""));
  }

  async allInnerTexts() {
    return this._all((rt, els) => els.map((e) => rt.innerText(e)));
  }

  async evaluateAll(fn, arg) {
    return this._all(`(rt, els, arg) => ${functionSource(fn)}(els, arg)`, arg);
  }

  async isVisible() {
    return this._page._run((rt, steps, refs) => {
      const el = rt.single(steps, refs, "locator");
      return el ? rt.isVisible(el) : false;
    }, [this._steps, this._refs]).catch((e) => (isGoneError(e) ? false : Promise.reject(e)));
  }

  async isHidden() {
    return !(await this.isVisible());
  }

  /** Runs `body` (runtime, elements, arg) over every match, as they are now. */
  async _all(body, arg) {
    return this._page._retrying(`reading ${this}`, DEFAULT_TIMEOUT_MS, async () => ({
      done: true,
      value: await this._page._run(`(rt, steps, refs, arg) => (${body})(rt, rt.resolve(steps, refs), arg)`,
        [this._steps, this._refs, arg]),
    }));
  }

  // ---- reading one element, once it is there --------------------------------------------------

  /** Waits for the one element and runs `body` (runtime, element, arg) on it. */
  async _one(what, body, arg, timeout) {
    return this._page._retrying(`${what} of ${this}`, scaleTimeout(timeout), async (budget) => {
      const r = await this._page._run(`(rt, steps, refs, arg, budget) => new Promise((resolve, reject) => {
        const end = performance.now() + budget;
        const look = () => {
          let el;
          try { el = rt.single(steps, refs, "locator"); } catch (e) { reject(e); return; }
          if (el) {
            try { resolve({ found: true, value: (${body})(rt, el, arg) }); } catch (e) { reject(e); }
            return;
          }
          if (performance.now() >= end) return resolve({ found: false });
          requestAnimationFrame(look);
        };
        look();
      })`, [this._steps, this._refs, arg, budget]);
      return r.found ? { done: true, value: r.value } : { done: false, reason: "no element" };
    });
  }

  textContent(options = {}) {
    return this._one("textContent", "(rt, el) => el.textContent", undefined, options.timeout);
  }

  innerText(options = {}) {
    return this._one("innerText", "(rt, el) => rt.innerText(el)", undefined, options.timeout);
  }

  innerHTML(options = {}) {
    return this._one("innerHTML", "(rt, el) => el.innerHTML", undefined, options.timeout);
  }

  inputValue(options = {}) {
    return this._one("inputValue", `(rt, el) => {
      if (!["input", "textarea", "select"].includes(el.localName)) throw new Error("not an input, textarea or select element");
      return el.value;
    }`, undefined, options.timeout);
  }

  getAttribute(name, options = {}) {
    return this._one("getAttribute", "(rt, el, name) => el.getAttribute(name)", name, options.timeout);
  }

  isDisabled(options = {}) {
    return this._one("isDisabled", "(rt, el) => rt.isDisabled(el)", undefined, options.timeout);
  }

  isEnabled(options = {}) {
    return this._one("isEnabled", "(rt, el) => !rt.isDisabled(el)", undefined, options.timeout);
  }

  isEditable(options = {}) {
    return this._one("isEditable", "(rt, el) => rt.isEditable(el)", undefined, options.timeout);
  }

  async isChecked(options = {}) {
    const state = await this._one("isChecked", "(rt, el) => rt.checkedState(el)", undefined, options.timeout);
    if (state === undefined || state === null) throw new Error(`${this} is not a checkbox or radio`);
    return state === true;
  }

  evaluate(fn, arg, options = {}) {
    return this._oneAsync("evaluate", `(rt, el, arg) => ${functionSource(fn)}(el, arg)`, arg, options.timeout);
  }

  /** As `_one`, for a body that may answer a promise. */
  async _oneAsync(what, body, arg, timeout) {
    const handle = await this.elementHandle({ timeout });
    return this._page._run(`(rt, el, arg) => (${body})(rt, el, arg)`, [handle, arg]);
  }

  async elementHandle(options = {}) {
    const el = await this._one("elementHandle", "(rt, el) => el", undefined, options.timeout);
    return el;
  }

  async boundingBox(options = {}) {
    return this._one("boundingBox", "(rt, el) => (rt.isVisible(el) ? rt.box(el) : null)", undefined, options.timeout);
  }

  // ---- waiting ------------------------------------------------------------------------------

  async waitFor({ state = "visible", timeout } = {}) {
    await this._page._retrying(`waitFor(${state}) of ${this}`, scaleTimeout(timeout), async (budget) => {
      const r = await this._page._run((rt, steps, refs, state, budget) => new Promise((resolve, reject) => {
        const end = performance.now() + budget;
        const look = () => {
          let els;
          try { els = rt.resolve(steps, refs); } catch (e) { reject(e); return; }
          if (els.length > 1 && (state === "visible" || state === "attached")) {
            reject(new Error(`strict mode violation: the locator resolved to ${els.length} elements`));
            return;
          }
          const shown = els.length === 1 && rt.isVisible(els[0]);
          const ok = state === "attached" ? els.length === 1 : state === "detached" ? els.length === 0
            : state === "visible" ? shown : !els.some((e) => rt.isVisible(e));
          if (ok) return resolve({ ok: true });
          if (performance.now() >= end) return resolve({ ok: false, seen: els.length });
          requestAnimationFrame(look);
        };
        look();
      }), [this._steps, this._refs, state, budget]).catch((error) => {
        // A handle to an element that is gone: detached, hidden.
        if (error instanceof WebDriverError && error.code === "stale element reference" && (state === "detached" || state === "hidden")) {
          return { ok: true };
        }
        throw error;
      });
      return r.ok ? { done: true } : { done: false, reason: `${r.seen} element(s) seen` };
    });
  }

  // ---- acting -------------------------------------------------------------------------------

  /**
   * Waits until the element can take the action (`checks`: visible, enabled, editable, stable,
   * uncovered) and answers it with its box.
   */
  async _actionable(what, checks, timeout) {
    return this._page._retrying(`${what} ${this}`, scaleTimeout(timeout), async (budget) => {
      const r = await this._page._run((rt, steps, refs, checks, budget) => new Promise((resolve, reject) => {
        const end = performance.now() + budget;
        let last = null;
        let scrolled = false;
        const look = () => {
          let reason = null;
          let el = null;
          try { el = rt.single(steps, refs, "locator"); } catch (e) { reject(e); return; }
          if (!el) reason = "no element";
          else if (checks.visible && !rt.isVisible(el)) reason = "not visible";
          else if (checks.enabled && rt.isDisabled(el)) reason = "disabled";
          else if (checks.editable && !rt.isEditable(el)) reason = "not editable";
          else if (checks.stable) {
            const b = rt.box(el);
            const same = last && last.el === el && last.b.x === b.x && last.b.y === b.y && last.b.width === b.width && last.b.height === b.height;
            last = { el, b };
            if (!same) reason = "not stable";
          }
          if (!reason && checks.hit && !scrolled && !rt.inView(el)) {
            // Brought wholly into view first, as a user scrolls to what they are about to use.
            scrolled = true;
            el.scrollIntoView({ block: "center", inline: "center" });
            reason = "scrolled into view";
          }
          if (!reason && checks.hit) {
            const hit = rt.hitTarget(el);
            if (hit !== "ok") {
              reason = hit === "outside" ? "outside the view" : hit;
              // Clipped by a scrolled pane or off screen: brought into view, then looked at again.
              if (!scrolled) {
                scrolled = true;
                el.scrollIntoView({ block: "center", inline: "center" });
              }
            }
          }
          if (!reason) return resolve({ ok: true, el, box: rt.box(el) });
          if (performance.now() >= end) return resolve({ ok: false, reason });
          requestAnimationFrame(look);
        };
        look();
      }), [this._steps, this._refs, checks, budget]);
      return r.ok ? { done: true, value: r } : { done: false, reason: r.reason };
    });
  }

  /**
   * As Playwright: once the element can take it, the mouse moves to the middle of the element
   * (or to `position` within it) and clicks there, a real click through the window.
   */
  async click(options = {}) {
    const checks = options.force ? { visible: true } : { visible: true, enabled: true, stable: true, hit: true };
    const { box } = await this._actionable("click", checks, options.timeout);
    const at = options.position ?? { x: box.width / 2, y: box.height / 2 };
    await this._page.mouse.click(box.x + at.x, box.y + at.y, { button: options.button, clickCount: options.clickCount });
  }

  async dblclick(options = {}) {
    await this.click(options);
    await this.click(options);
  }

  async hover(options = {}) {
    const { box } = await this._actionable("hover", { visible: true, stable: true, hit: !options.force }, options.timeout);
    await this._page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  }

  async fill(value, options = {}) {
    const checks = options.force ? {} : { visible: true, enabled: true, editable: true };
    const { el } = await this._actionable("fill", checks, options.timeout);
    await this._page._run((rt, el, value) => rt.fill(el, value), [el, String(value)]);
  }

  async clear(options) {
    await this.fill("", options);
  }

  async focus(options = {}) {
    const el = await this.elementHandle(options);
    await this._page._run((rt, el) => el.focus(), [el]);
  }

  async blur(options = {}) {
    const el = await this.elementHandle(options);
    await this._page._run((rt, el) => el.blur(), [el]);
  }

  async press(key, options = {}) {
    await this.focus(options);
    await this._page.keyboard.press(key);
  }

  async pressSequentially(text, options = {}) {
    await this.focus(options);
    await this._page.keyboard.type(text);
  }

  async type(text, options) {
    await this.pressSequentially(text, options);
  }

  async setChecked(checked, options = {}) {
    const { el } = await this._actionable(checked ? "check" : "uncheck", { visible: true, enabled: true }, options.timeout);
    const state = await this._page._run((rt, el) => rt.checkedState(el), [el]);
    if (state === undefined || state === null) throw new Error(`${this} is not a checkbox or radio`);
    if (state === checked) return;
    await this.click(options);
    const now = await this._page._run((rt, el) => rt.checkedState(el), [el]);
    if (now !== checked) throw new Error(`clicking ${this} did not ${checked ? "check" : "uncheck"} it`);
  }

  check(options) {
    return this.setChecked(true, options);
  }

  uncheck(options) {
    return this.setChecked(false, options);
  }

  /** As Playwright: a string is an option's value or label; {value}, {label} or {index} says which. */
  async selectOption(values, options = {}) {
    const list = (Array.isArray(values) ? values : [values]).map((v) => (typeof v === "string" ? { any: v } : v));
    return this._page._retrying(`selectOption ${this}`, scaleTimeout(options.timeout), async () => {
      const { el } = await this._actionable("selectOption", { visible: true, enabled: true }, options.timeout);
      const picked = await this._page._run((rt, el, list) => rt.selectOption(el, list), [el, list]);
      return picked ? { done: true, value: picked } : { done: false, reason: "no such option yet" };
    });
  }

  /** A file input's files: paths, or {name, mimeType, buffer} written to files of that name first. */
  async setInputFiles(files, options = {}) {
    const el = await this.elementHandle(options);
    const paths = this._page._host.materialise(files);
    await this._page._session.sendKeys(el._id, paths.join("\n"));
  }

  async dispatchEvent(type, eventInit = {}, options = {}) {
    const el = await this.elementHandle(options);
    await this._page._run((rt, el, type, init) => {
      const mouse = ["click", "dblclick", "mousedown", "mouseup", "mouseover", "mouseout", "mousemove", "contextmenu"];
      const E = mouse.includes(type) ? MouseEvent : type.startsWith("key") ? KeyboardEvent
        : type.startsWith("focus") || type === "blur" ? FocusEvent : Event;
      el.dispatchEvent(new E(type, { bubbles: true, cancelable: true, composed: true, ...init }));
    }, [el, type, eventInit]);
  }

  async scrollIntoViewIfNeeded(options = {}) {
    const el = await this.elementHandle(options);
    await this._page._run((rt, el) => el.scrollIntoView({ block: "center", inline: "center" }), [el]);
  }

  async screenshot(options = {}) {
    const el = await this.elementHandle(options);
    await this._page._run((rt, el) => el.scrollIntoView({ block: "nearest", inline: "nearest" }), [el]);
    const box = await el.boundingBox();
    if (!box) throw new Error(`${this} is not visible`);
    return this._page.screenshot({ ...options, clip: box });
  }
}

/** One element of the page, as Playwright's ElementHandle: a locator pinned to that element. */
export class ElementHandle extends Locator {
  constructor(page, id) {
    super(page, [{ kind: "ref", index: 0 }], [{ [ELEMENT]: id }]);
    this._id = id;
  }

  asElement() {
    return this;
  }

  async dispose() {}
}

/**
 * Writes {name, mimeType, buffer} entries as files of their own name under `folder`; paths stay
 * as they are. Answers the paths.
 */
export function materialiseFiles(files, folder) {
  const list = Array.isArray(files) ? files : [files];
  return list.map((f) => {
    if (typeof f === "string") return f;
    mkdirSync(folder, { recursive: true });
    const dir = join(folder, String(Math.random()).slice(2));
    mkdirSync(dir);
    const path = join(dir, f.name);
    writeFileSync(path, f.buffer);
    return path;
  });
}

export const grabScreen = (display, { x, y, width, height }) =>
  promisify(execFile)("import", ["-display", display, "-window", "root", "-crop", `${width}x${height}+${x}+${y}`, "+repage", "png:-"],
    { encoding: "buffer", maxBuffer: 64 * 1024 * 1024 }).then((r) => r.stdout);
