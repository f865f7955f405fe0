// The first-run journey in the real window, driven over WebDriver as a user
// would: sign up against the sign-in stand-in, confirm through the e-mailed
// link handed over by the desktop (the vantrel:// handler), onboarding, the
// dashboard, sign out and sign in again. A screenshot of every step is saved.
// The window is driven through the browser journeys' page adapter
// (tests/browser/webdriver), so its steps read as those journeys do.
//
//   node webdriver_journey.mjs   (run by webdriver_journey_test.sh)

import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";
import { startStandin } from "../auth-standin/server.mjs";
import { startWindowHost } from "../browser/webdriver/window_host.mjs";

const binary = process.env.VANTREL_LOOPBACK_BIN;
const dialogModule = process.env.DIALOG_DRIVER;
const shots = process.env.JOURNEY_SCREENSHOTS;
assert.ok(binary && dialogModule && shots, "VANTREL_LOOPBACK_BIN, DIALOG_DRIVER and JOURNEY_SCREENSHOTS are needed");
mkdirSync(shots, { recursive: true });
const run = promisify(execFile);
const here = new URL(".", import.meta.url).pathname;

const standin = await startStandin({ port: Number(process.env.VANTREL_STANDIN_PORT ?? 54321) });
let host;
let page;
const screenshot = async (name) => {
  const path = join(shots, `${name}.png`);
  await page.screenshot({ path });
  console.log(`screenshot ${path}`);
};
try {
  host = await startWindowHost({ binary, dialogModule });
  page = await host.openPage({ width: 1280, height: 850 });
  // The desktop's vantrel:// handler, registered in this window's own folders.
  const desktop = { ...process.env, XDG_DATA_HOME: host.dataHome, XDG_CONFIG_HOME: host.configHome };
  await run("bash", [join(here, "../../scripts/install-desktop-entry.sh"), binary], { env: desktop });

  // 1. Sign up.
  await page.locator("a[href='/signup']").click();
  await page.getByRole("button", { name: "Create Account" }).waitFor();
  const email = `journey-${Date.now()}@example.com`;
  await page.getByPlaceholder("Alex Morgan").fill("Ann Lee");
  await page.getByPlaceholder("you@yourbusiness.com.au").fill(email);
  await page.getByPlaceholder("At least 8 characters").fill("journey-pass-1");
  await page.getByPlaceholder("Confirm your password").fill("journey-pass-1");
  await page.getByPlaceholder("Your business name").fill("Ann's Bakery");
  await screenshot("1-sign-up");
  await page.getByRole("button", { name: "Create Account" }).click();
  await page.getByRole("heading", { name: "Enter verification code" }).waitFor();
  await screenshot("2-verification-code");

  // 2. The e-mailed link, followed as a mail client would: the service sends
  // the browser on to vantrel://, which the desktop hands to the app.
  const mails = await (await fetch(`${standin.url}/__standin/emails?to=${encodeURIComponent(email)}`)).json();
  const mail = mails.find((m) => m.type === "signup");
  assert.ok(mail, "the sign-up sent no e-mail");
  const hop = await fetch(mail.link, { redirect: "manual" });
  const link = hop.headers.get("location");
  assert.ok(link?.startsWith("vantrel://auth/callback#"), `the link leads to ${link}`);
  await run("gio", ["open", link], { env: desktop });
  await page.getByRole("heading", { name: "Email confirmed!" }).waitFor();
  await screenshot("3-email-confirmed");

  // 3. Onboarding.
  await page.waitForURL((u) => u.pathname === "/onboarding");
  await page.getByRole("radio", { name: /Australia/ }).click();
  await screenshot("4-onboarding-country");
  await page.getByRole("button", { name: "Continue" }).click();
  await page.getByRole("heading", { name: "Which Fair Work Award applies?" }).waitFor();
  await page.getByPlaceholder("Search awards...").fill("aged");
  await page.getByRole("option", { name: /Aged Care/ }).click();
  await screenshot("5-onboarding-award");
  await page.getByRole("button", { name: "Continue" }).click();
  await page.getByRole("heading", { name: "Meet Kavel, your AI business advisor" }).waitFor();
  await screenshot("6-onboarding-assistant");
  await page.getByRole("button", { name: "Continue" }).click();
  await page.getByRole("heading", { name: "Connect your accounting software" }).waitFor();
  await screenshot("7-onboarding-data-source");
  await page.getByRole("button", { name: "Skip for now" }).click();

  // 4. The dashboard. A new business has no figures yet: it asks for a data source.
  await page.waitForURL((u) => u.pathname === "/dashboard");
  await page.getByRole("heading", { name: "Connect your data source" }).waitFor();
  await screenshot("8-dashboard");

  // 5. Sign out from the account screen.
  await page.locator("a[href='/account']").click();
  await page.getByRole("button", { name: "Sign Out", exact: true }).waitFor();
  await screenshot("9-account");
  await page.getByRole("button", { name: "Sign Out", exact: true }).click();
  // Signing out asks first, since the business's data on this computer goes with it.
  await page.getByRole("alertdialog").getByRole("button", { name: "Sign out", exact: true }).click();
  await page.waitForURL((u) => u.pathname === "/login");
  await page.getByRole("button", { name: "Sign In", exact: true }).waitFor();
  await screenshot("10-signed-out");

  // 6. Sign in again: straight to the dashboard, onboarding done.
  await page.getByPlaceholder("you@yourbusiness.com.au").fill(email);
  await page.getByPlaceholder("Your password").fill("journey-pass-1");
  await page.getByRole("button", { name: "Sign In", exact: true }).click();
  await page.waitForURL((u) => u.pathname === "/dashboard");
  await page.locator("a[href='/account']").waitFor();
  await screenshot("11-signed-in-again");
  console.log("journey: ok");
} catch (error) {
  // The window as it was when the journey stopped.
  if (page) await screenshot("failed").catch(() => undefined);
  if (host) console.log(`--- driver log\n${host.log()}`);
  throw error;
} finally {
  await host?.stop();
  await standin.close();
}
