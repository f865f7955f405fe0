// A plain W3C WebDriver client over fetch, enough to drive WebKitWebDriver:
// sessions, scripts, element commands, input actions and the window's size.

export const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";

/** An answer of the driver that is not success, with the driver's error code. */
export class WebDriverError extends Error {
  constructor(what, error, message) {
    super(`${what}: ${error}${message ? ` ${message}` : ""}`);
    this.code = error;
    this.detail = message ?? "";
  }
}

/**
 * Errors that mean the document went away under the command (a reload, a navigation, an element
 * of the page before): the caller looks again at the new document.
 */
export function isGoneError(error) {
  if (!(error instanceof WebDriverError)) return false;
  if (["stale element reference", "no such frame", "detached shadow root"].includes(error.code)) return true;
  return error.code === "javascript error" && /navigat|unload|destroyed|page was replaced|frame/i.test(error.detail);
}

export class WebDriver {
  /** `url`: the driver's address; `limitMs`: how long one command may take before it counts as stuck. */
  constructor(url, { limitMs = 60000 } = {}) {
    this.url = url;
    this.limitMs = limitMs;
  }

  async command(method, path, body) {
    const what = `${method} ${path}`;
    let res;
    try {
      res = await fetch(`${this.url}${path}`, {
        method,
        headers: { "Content-Type": "application/json" },
        body: body === undefined ? undefined : JSON.stringify(body),
        // A command the driver never answers fails the step instead of the whole run.
        signal: AbortSignal.timeout(this.limitMs),
      });
    } catch (error) {
      throw new WebDriverError(what, "unreachable", error.message);
    }
    const text = await res.text();
    let json;
    try {
      json = JSON.parse(text);
    } catch {
      throw new WebDriverError(what, "bad answer", text.slice(0, 200));
    }
    if (!res.ok) throw new WebDriverError(what, json.value?.error ?? String(res.status), json.value?.message);
    return json.value;
  }

  async ready() {
    await this.command("GET", "/status");
  }

  async newSession(capabilities) {
    const value = await this.command("POST", "/session", { capabilities: { alwaysMatch: capabilities } });
    return new Session(this, value.sessionId);
  }
}

export class Session {
  constructor(driver, id) {
    this.driver = driver;
    this.id = id;
    this.base = `/session/${id}`;
  }

  command(method, path = "", body) {
    return this.driver.command(method, `${this.base}${path}`, body);
  }

  /** Runs `script` (a function body; `arguments` holds `args`) and answers its value. */
  execute(script, args = []) {
    return this.command("POST", "/execute/sync", { script, args });
  }

  /** As `execute`, for a body that calls its last argument with the value when done. */
  executeAsync(script, args = []) {
    return this.command("POST", "/execute/async", { script, args });
  }

  navigate(url) {
    return this.command("POST", "/url", { url });
  }

  refresh() {
    return this.command("POST", "/refresh", {});
  }

  url() {
    return this.command("GET", "/url");
  }

  click(elementId) {
    return this.command("POST", `/element/${elementId}/click`, {});
  }

  /** Types `text` into an element (for a file input: the files' paths, one a line). */
  sendKeys(elementId, text) {
    return this.command("POST", `/element/${elementId}/value`, { text });
  }

  actions(actions) {
    return this.command("POST", "/actions", { actions });
  }

  releaseActions() {
    return this.command("DELETE", "/actions");
  }

  windowRect() {
    return this.command("GET", "/window/rect");
  }

  setWindowRect(rect) {
    return this.command("POST", "/window/rect", rect);
  }

  setTimeouts(timeouts) {
    return this.command("POST", "/timeouts", timeouts);
  }

  async end() {
    await this.command("DELETE");
  }
}

/** The key codes WebDriver uses for named keys, by the names Playwright uses. */
export const KEYS = {
  Backspace: "\uE003", Tab: "\uE004", Enter: "\uE007", Shift: "\uE008", Control: "\uE009", Alt: "\uE00A",
  Pause: "\uE00B", Escape: "\uE00C", " ": " ", Space: " ", PageUp: "\uE00E", PageDown: "\uE00F", End: "\uE010",
  Home: "\uE011", ArrowLeft: "\uE012", ArrowUp: "\uE013", ArrowRight: "\uE014", ArrowDown: "\uE015",
  Insert: "\uE016", Delete: "\uE017", F1: "\uE031", F2: "\uE032", F3: "\uE033", F4: "\uE034", F5: "\uE035",
  F6: "\uE036", F7: "\uE037", F8: "\uE038", F9: "\uE039", F10: "\uE03A", F11: "\uE03B", F12: "\uE03C",
  Meta: "\uE03D",
};
KEYS.ControlOrMeta = KEYS.Control;

/** "Shift+Tab" as WebDriver key actions: modifiers down, the key down and up, modifiers up. */
export function keyChord(chord) {
  const parts = chord === "+" ? ["+"] : chord.split(/\+(?!$)/);
  const codes = parts.map((p) => {
    if (KEYS[p] !== undefined) return KEYS[p];
    if ([...p].length === 1) return p;
    throw new Error(`unknown key "${p}" in "${chord}"`);
  });
  const key = codes.pop();
  return [
    ...codes.map((value) => ({ type: "keyDown", value })),
    { type: "keyDown", value: key },
    { type: "keyUp", value: key },
    ...codes.reverse().map((value) => ({ type: "keyUp", value })),
  ];
}
