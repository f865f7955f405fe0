// The first-run journey in the real window, driven over WebDriver as a user
// would: sign up against the sign-in stand-in, confirm through the e-mailed
// link handed over by the desktop (the vantrel:// handler), onboarding, the
// dashboard, sign out and sign in again. A screenshot of every step is saved.
//
//   node webdriver_journey.mjs   (run by webdriver_journey_test.sh, which
//   starts WebKitWebDriver and registers the link handler)

import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";
import { startStandin } from "../auth-standin/server.mjs";

const driverUrl = process.env.WEBDRIVER_URL;
const binary = process.env.VANTREL_LOOPBACK_BIN;
const shots = process.env.JOURNEY_SCREENSHOTS;
assert.ok(driverUrl && binary && shots, "WEBDRIVER_URL, VANTREL_LOOPBACK_BIN and JOURNEY_SCREENSHOTS are needed");
mkdirSync(shots, { recursive: true });

const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";
// Every wait is for something on screen; this only bounds a journey that is stuck.
const STEP_LIMIT_MS = 30000;

async function wd(method, path, body) {
  const res = await fetch(`${driverUrl}${path}`, {
    method,
    headers: { "Content-Type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
    // A command the driver never answers fails the step instead of the whole run.
    signal: AbortSignal.timeout(STEP_LIMIT_MS),
  }).catch((error) => {
    throw new Error(`${method} ${path}: ${error.message}`);
  });
  const json = await res.json();
  if (!res.ok) throw new Error(`${method} ${path}: ${json.value?.error} ${json.value?.message}`);
  return json.value;
}

class Session {
  constructor(id) {
    this.id = id;
    this.base = `/session/${id}`;
  }

  /** Waits until `xpath` finds a displayed element, and returns it. */
  async find(xpath, what = xpath) {
    const end = Date.now() + STEP_LIMIT_MS;
    for (;;) {
      const found = await wd("POST", `${this.base}/elements`, { using: "xpath", value: xpath });
      for (const e of found) {
        const shown = await wd("GET", `${this.base}/element/${e[ELEMENT]}/displayed`).catch(() => false);
        if (shown) return e[ELEMENT];
      }
      if (Date.now() > end) throw new Error(`never shown: ${what} (at ${await this.url()})`);
      await this.nextFrame();
    }
  }

  /** Lets the page draw once: a wait on the page itself, not on the clock. */
  nextFrame() {
    return wd("POST", `${this.base}/execute/async`, {
      script: "requestAnimationFrame(() => arguments[0]())",
      args: [],
    }).catch(() => undefined); // a page in the middle of reloading has no frame to give
  }

  async click(xpath, what) {
    await wd("POST", `${this.base}/element/${await this.find(xpath, what)}/click`, {});
  }

  async type(xpath, text) {
    const id = await this.find(xpath);
    await wd("POST", `${this.base}/element/${id}/clear`, {});
    await wd("POST", `${this.base}/element/${id}/value`, { text });
  }

  url() {
    return wd("GET", `${this.base}/url`);
  }

  async waitForPath(path) {
    const end = Date.now() + STEP_LIMIT_MS;
    for (;;) {
      const now = await this.url().catch(() => "");
      if (now && new URL(now).pathname === path) return;
      if (Date.now() > end) throw new Error(`never reached ${path} (at ${now})`);
      await this.nextFrame();
    }
  }

  // Taken of the screen the window is on, as drawn: the driver's own screenshot
  // command does not answer on some screens of this page.
  async screenshot(name) {
    await this.nextFrame();
    const file = join(shots, `${name}.png`);
    await promisify(execFile)("import", ["-window", "root", file]);
    console.log(`screenshot ${file}`);
  }
}

const byText = (tag, text) => `//${tag}[normalize-space(.)=${JSON.stringify(text)}]`;
const byPlaceholder = (text) => `//input[@placeholder=${JSON.stringify(text)}]`;
const heading = (text) => `//*[self::h1 or self::h2][normalize-space(.)=${JSON.stringify(text)}]`;

const standin = await startStandin({ port: Number(process.env.VANTREL_STANDIN_PORT ?? 54321) });
let session;
try {
  session = new Session(
    (
      await wd("POST", "/session", {
        capabilities: {
          // The journey waits for what it expects on screen itself; the page
          // replaces itself on sign-in and sign-out.
          alwaysMatch: { pageLoadStrategy: "none", "webkitgtk:browserOptions": { binary, args: ["--automation"] } },
        },
      })
    ).sessionId,
  );

  // 1. Sign up.
  await session.click(`//a[@href='/signup']`, "the sign-up link on the sign-in screen");
  await session.find(byText("button", "Create Account"));
  const email = `journey-${Date.now()}@example.com`;
  await session.type(byPlaceholder("Alex Morgan"), "Ann Lee");
  await session.type(byPlaceholder("you@yourbusiness.com.au"), email);
  await session.type(byPlaceholder("At least 8 characters"), "journey-pass-1");
  await session.type(byPlaceholder("Confirm your password"), "journey-pass-1");
  await session.type(byPlaceholder("Your business name"), "Ann's Bakery");
  await session.screenshot("1-sign-up");
  await session.click(byText("button", "Create Account"));
  await session.find(heading("Enter verification code"));
  await session.screenshot("2-verification-code");

  // 2. The e-mailed link, followed as a mail client would: the service sends
  // the browser on to vantrel://, which the desktop hands to the app.
  const mails = await (await fetch(`${standin.url}/__standin/emails?to=${encodeURIComponent(email)}`)).json();
  const mail = mails.find((m) => m.type === "signup");
  assert.ok(mail, "the sign-up sent no e-mail");
  const hop = await fetch(mail.link, { redirect: "manual" });
  const link = hop.headers.get("location");
  assert.ok(link?.startsWith("vantrel://auth/callback#"), `the link leads to ${link}`);
  await promisify(execFile)("gio", ["open", link]);
  await session.find(heading("Email confirmed!"));
  await session.screenshot("3-email-confirmed");

  // 3. Onboarding.
  await session.waitForPath("/onboarding");
  await session.click(`//*[@role='radio' and contains(., 'Australia')]`, "Australia");
  await session.screenshot("4-onboarding-country");
  await session.click(byText("button", "Continue"));
  await session.find(heading("Which Fair Work Award applies?"));
  await session.type(byPlaceholder("Search awards..."), "aged");
  await session.click(`//*[@role='option' and contains(., 'Aged Care')]`, "the Aged Care award");
  await session.screenshot("5-onboarding-award");
  await session.click(byText("button", "Continue"));
  await session.find(heading("Meet Kavel, your AI business advisor"));
  await session.screenshot("6-onboarding-assistant");
  await session.click(byText("button", "Continue"));
  await session.find(heading("Connect your accounting software"));
  await session.screenshot("7-onboarding-data-source");
  await session.click(byText("button", "Skip for now"));

  // 4. The dashboard.
  await session.waitForPath("/dashboard");
  // A new business has no figures yet: the dashboard asks for a data source.
  await session.find(heading("Connect your data source"), "the dashboard");
  await session.screenshot("8-dashboard");

  // 5. Sign out from the account screen.
  await session.click(`//a[@href='/account']`, "the account link");
  await session.find(byText("button", "Sign Out"));
  await session.screenshot("9-account");
  await session.click(byText("button", "Sign Out"));
  // Signing out asks first, since the business's data on this computer goes with it.
  await session.click(`//*[@role='alertdialog']${byText("button", "Sign out")}`, "the question's Sign out");
  await session.waitForPath("/login");
  await session.find(byText("button", "Sign In"));
  await session.screenshot("10-signed-out");

  // 6. Sign in again: straight to the dashboard, onboarding done.
  await session.type(byPlaceholder("you@yourbusiness.com.au"), email);
  await session.type(byPlaceholder("Your password"), "journey-pass-1");
  await session.click(byText("button", "Sign In"));
  await session.waitForPath("/dashboard");
  await session.find(`//a[@href='/account']`, "the signed-in layout");
  await session.screenshot("11-signed-in-again");
  console.log("journey: ok");
} catch (error) {
  // The window as it was when the journey stopped.
  if (session) await session.screenshot("failed").catch(() => undefined);
  throw error;
} finally {
  if (session) await wd("DELETE", session.base).catch(() => undefined);
  await standin.close();
}
