// Browser tests of sign-in, sign-up with e-mail confirmation and password
// reset: Chromium (Debian's, through playwright-core) against the real back
// end over the loopback HTTP host and the local stand-in of the hosted
// sign-in service. Deep links are fired as the "deep-link-received" event
// through the page-to-page event command, as the back end's listener sends it.
//
//   tests/browser/run.sh            (or: node --test tests/browser/auth.test.mjs)
//
// Needs the same as shell.test.mjs: a host with the loopback page policy
// (build/tests/vantrel-http-host-loopback, or VANTREL_HTTP_HOST)
// and a credential store. A test skips, naming the command, while the back end
// lacks a command it needs.

import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import {
  chromiumOnly, eventually, missing, must, noKeyringLock, screenshot, needCommands, pathOf, recordCommands, signedInPage, startHost, startSuite,
  targetName, waitForPath, withKeyringLocked,
} from "./harness.mjs";

let suite;
const hook = (path, body) => suite.hook(path, body);
const openPage = (host) => suite.openPage(host);

const signInSequence = [
  "store_auth_tokens", "sign_out_clear_all_data", "migrate_add_supabase_columns", "create_business_with_org", "save_setting",
];

// Probed with no arguments: an existing command answers with its argument
// error (or runs harmlessly on the fresh store), a missing one with "not found".
const baseCommands = ["get_auth_tokens", "get_setting", "plugin:event|listen"];
const signInCommands = [...baseCommands, ...signInSequence, "get_business"];
const linkCommands = [...signInCommands, "handle_deeplink", "plugin:event|emit"];

async function need(t, page, names) {
  return needCommands(t, page, names.map((cmd) => [cmd, {}]));
}

/**
 * Fires a deep link at the page as the back end's listener does. Sent from outside the page: a
 * link that makes the page load another document would otherwise cut off its own call.
 */
async function fireDeepLink(host, url) {
  await host.invoke("plugin:event|emit", { event: "deep-link-received", payload: url });
}

/** The app address an e-mailed link leads to, with the session in its fragment. */
async function followMailLink(mail) {
  const res = await fetch(mail.link, { redirect: "manual" });
  assert.equal(res.status, 303);
  const location = res.headers.get("location");
  assert.match(location, /^vantrel:\/\/auth\/callback#/);
  return location;
}

/** Waits until `field` holds the focus. */
async function waitUntilFocused(page, field) {
  await eventually(page, () => field.evaluate((el) => el === document.activeElement), { what: "the focus in the field" });
}

async function lastMail(email, type) {
  const mails = (await hook(`emails?to=${encodeURIComponent(email)}`)).filter((m) => m.type === type);
  assert.ok(mails.length > 0, `no ${type} e-mail to ${email}`);
  return mails[mails.length - 1];
}

/** Pictures of the screen as it stands at the window's two widths (only when asked for). */
async function shotAtBothWidths(page, name) {
  if (!process.env.VANTREL_SCREENSHOT_DIR) return;
  for (const width of [1024, 1280]) {
    await page.setViewportSize({ width, height: width === 1280 ? 800 : 700 });
    await screenshot(page, `${name}-${width}-${targetName}`);
  }
}

const uniqueEmail = () => `user-${Math.random().toString(36).slice(2)}@example.com`;

/** Opens a signed-out page at `path` once the root has settled on it. */
async function openSignedOut(host, path) {
  const { page, context } = await openPage(host);
  await page.goto(`${host.origin}${path}`);
  await waitForPath(page, path);
  return { page, context };
}

describe(`sign-in, sign-up and password reset in ${targetName}`, { skip: missing ?? false }, () => {
  let host;
  let context;
  let page;

  before(async () => {
    suite = await startSuite();
  });
  after(async () => {
    await suite?.close();
  });

  // One fresh back end (own data folder) and browser context per test.
  async function start(path) {
    await hook("reset", {});
    host = await startHost();
    ({ page, context } = await openSignedOut(host, path));
  }
  async function stop() {
    await context?.close();
    await host?.stop();
    context = page = host = undefined;
  }

  it("a wrong password shows the service's message and sends no command", async (t) => {
    await start("/login");
    try {
      if (!(await need(t, page, baseCommands))) return;
      const email = uniqueEmail();
      await hook("users", { email, password: "password123" });
      await must(page, "save_setting", { key: "marker", value: "kept" });
      const sent = await recordCommands(page);
      await page.getByLabel("Email").fill(email);
      await page.getByLabel("Password", { exact: true }).fill("not-the-password");
      await page.getByRole("button", { name: "Sign In" }).click();
      await page.getByRole("alert").filter({ hasText: "Invalid login credentials" }).waitFor();
      assert.deepEqual(await sent.commands(), []);
      assert.equal(pathOf(page), "/login");
      assert.equal(await must(page, "get_auth_tokens"), null);
      assert.equal(await must(page, "get_setting", { key: "marker" }), "kept");
    } finally {
      await stop();
    }
  });

  it("a sign-in service that does not answer is named on the screen, and no command is sent", async (t) => {
    await start("/login");
    try {
      if (!(await need(t, page, baseCommands))) return;
      const service = new URL(suite.standin.url).host;
      const sent = await recordCommands(page);
      await page.getByLabel("Email").fill(uniqueEmail());
      await page.getByLabel("Password", { exact: true }).fill("password123");
      await suite.withStandinStopped(async () => {
        await page.getByRole("button", { name: "Sign In" }).click();
        await page.getByRole("alert").filter({
          hasText: `Could not reach the sign-in service at ${service}. Check your internet connection and try again.`,
        }).waitFor();
      });
      assert.deepEqual(await sent.commands(), []);
      assert.equal(pathOf(page), "/login");
    } finally {
      await stop();
    }
  });

  for (const { label, organization, landing } of [
    // Signing in again (here, or on a new computer) keeps the assistant's mode and name chosen at onboarding.
    {
      label: "onboarded organisation",
      organization: { name: "Ann's Bakery", onboarding_completed: true, ai_mode: "local", ai_name: "Maya" },
      landing: "/dashboard",
    },
    { label: "organisation still onboarding", organization: { name: "Bo's Garage", onboarding_completed: false }, landing: "/onboarding" },
    { label: "no organisation", organization: undefined, landing: "/onboarding" },
  ]) {
    it(`a good sign-in sends the five commands in order (${label}) and opens ${landing}`, async (t) => {
      await start("/login");
      try {
        if (!(await need(t, page, signInCommands))) return;
        const email = uniqueEmail();
        const { id } = await hook("users", { email, password: "password123", organization });
        await must(page, "save_setting", { key: "marker", value: "earlier user" });
        const sent = await recordCommands(page);
        await page.getByLabel("Email").fill(email);
        await page.getByLabel("Password", { exact: true }).fill("password123");
        await page.getByRole("button", { name: "Sign In" }).click();
        await waitForPath(page, landing);
        let expected = organization ? signInSequence : signInSequence.filter((c) => c !== "create_business_with_org");
        if (organization?.ai_mode) expected = [...expected, "save_setting", "save_setting"];
        assert.deepEqual((await sent.commands()).filter((cmd) => !cmd.startsWith("plugin:")), expected);
        assert.equal(await must(page, "get_setting", { key: "marker" }), null, "earlier data is gone");
        assert.equal(await must(page, "get_setting", { key: "onboarding_completed" }),
          organization?.onboarding_completed ? "true" : "");
        const business = await must(page, "get_business");
        assert.equal(business?.name ?? null, organization?.name ?? null);
        if (organization?.ai_mode) {
          assert.equal(await must(page, "get_setting", { key: "ai_mode" }), "local");
          assert.equal(await must(page, "get_setting", { key: "ai_name" }), "Maya");
          await page.locator(".sidebar").getByText("Private Mode", { exact: true }).waitFor({ timeout: 15000 });
          for (const [width, height] of [[1280, 800], [1024, 700]]) {
            await page.setViewportSize({ width, height });
            await screenshot(page, `signed-in-again-keeps-mode-${width}`);
          }
        }
        const stored = await must(page, "get_auth_tokens");
        const user = await fetch(`${suite.standin.url}/auth/v1/user`, {
          headers: { apikey: suite.standin.anonKey, Authorization: `Bearer ${stored.access_token}` },
        }).then((r) => r.json());
        assert.equal(user.id, id);
      } finally {
        await stop();
      }
    });
  }

  it("a locked keyring at start is said to be locked, with what to do, and the sign-in comes back once it is unlocked",
    { skip: noKeyringLock ?? false }, async () => {
      await hook("reset", {});
      host = await startHost();
      ({ page, context } = await signedInPage(suite, host));
      try {
        await withKeyringLocked(async ({ unlock }) => {
          await page.goto(`${host.origin}/dashboard`);
          // Not the sign-in screen: the stored sign-in is still there, behind the lock.
          await page.getByRole("heading", { name: "Your keyring is locked" }).waitFor({ timeout: 30000 });
          assert.equal(await page.locator(".auth-head__subtitle").textContent(),
            "Vantrel keeps your sign-in in your desktop's keyring, and the keyring is locked, so Vantrel cannot read it.");
          assert.equal(await page.getByTestId("keyring-locked-fix").textContent(),
            'Click "Try Again" and unlock the keyring with the password you sign in to your computer with when your desktop asks, ' +
              "or sign out of your desktop and sign in again, which unlocks it.");
          assert.equal(await page.getByRole("button", { name: "Sign In" }).count(), 0);
          for (const [width, height] of [[1280, 800], [1024, 700]]) {
            await page.setViewportSize({ width, height });
            await screenshot(page, `keyring-locked-${width}`);
          }
          await page.setViewportSize({ width: 1280, height: 800 });
          // Still locked: trying again says so again.
          await page.getByRole("button", { name: "Try Again" }).click();
          await page.getByRole("button", { name: "Try Again" }).waitFor({ timeout: 30000 });
          await page.getByRole("heading", { name: "Your keyring is locked" }).waitFor();
          // Unlocked, as signing in to the desktop does: the same sign-in opens the app.
          unlock();
          await page.getByRole("button", { name: "Try Again" }).click();
          await page.locator(".sidebar").waitFor({ timeout: 30000 });
        });
        assert.notEqual(await must(page, "get_auth_tokens"), null, "the sign-in was kept throughout");
      } finally {
        await stop();
      }
    });

  it("a sign-in whose token pair runs to several kilobytes is stored whole and opens the app", async (t) => {
    await start("/login");
    try {
      if (!(await need(t, page, signInCommands))) return;
      const email = uniqueEmail();
      // Profile data travels inside the access token, so a rich profile makes a long token.
      const note = "Café owner since 2009 🥐 ".repeat(150);
      await hook("users", { email, password: "password123", user_metadata: { full_name: "Ann Lee", note } });
      await page.getByLabel("Email").fill(email);
      await page.getByLabel("Password", { exact: true }).fill("password123");
      await page.getByRole("button", { name: "Sign In" }).click();
      await waitForPath(page, "/onboarding");
      const stored = await must(page, "get_auth_tokens");
      assert.ok(stored.access_token.length > 5000, `access token of ${stored.access_token.length} characters`);
      const user = await fetch(`${suite.standin.url}/auth/v1/user`, {
        headers: { apikey: suite.standin.anonKey, Authorization: `Bearer ${stored.access_token}` },
      }).then((r) => r.json());
      assert.equal(user.user_metadata.note, note);
    } finally {
      await stop();
    }
  });

  it("sign-up and reset check the passwords: mismatch before length, 8 then 6 characters", async (t) => {
    await start("/signup");
    try {
      if (!(await need(t, page, baseCommands))) return;
      const sent = await recordCommands(page);
      await page.getByLabel("Full Name").fill("Ann Lee");
      await page.getByLabel("Email").fill(uniqueEmail());
      await page.getByLabel("Business Name").fill("Ann's Bakery");
      const create = page.getByRole("button", { name: "Create Account" });
      for (const [password, confirm, message] of [
        ["abc", "abd", "Passwords do not match"],
        ["abc", "abc", "Password must be at least 8 characters"],
        ["1234567", "1234567", "Password must be at least 8 characters"],
      ]) {
        await page.getByLabel("Password", { exact: true }).fill(password);
        await page.getByLabel("Confirm Password").fill(confirm);
        await create.click();
        await page.getByRole("alert").filter({ hasText: message }).waitFor();
      }
      assert.deepEqual(await sent.commands(), [], "nothing was sent for a refused form");
      assert.equal((await hook("state")).users.length, 0);

      await page.goto(`${host.origin}/reset-password`);
      await page.getByRole("heading", { name: "Set new password" }).waitFor();
      const update = page.getByRole("button", { name: "Update Password" });
      for (const [password, confirm, message] of [
        ["abcdefgh", "abcdefgx", "Passwords do not match"],
        ["12345", "12345", "Password must be at least 6 characters"],
        // six characters pass the page's check; without a session the client refuses
        ["123456", "123456", "Auth session missing!"],
      ]) {
        await page.getByLabel("New Password").fill(password);
        await page.getByLabel("Confirm Password").fill(confirm);
        await update.click();
        await page.getByRole("alert").filter({ hasText: message }).waitFor();
      }
    } finally {
      await stop();
    }
  });

  it("sign-up holds the business name to 200 characters at the field, sending nothing past it", async (t) => {
    await start("/signup");
    try {
      if (!(await need(t, page, signInCommands))) return;
      const email = uniqueEmail();
      await page.getByLabel("Full Name").fill("Ann Lee");
      await page.getByLabel("Email").fill(email);
      await page.getByLabel("Password", { exact: true }).fill("12345678");
      await page.getByLabel("Confirm Password").fill("12345678");
      const name = page.getByLabel("Business Name");
      const said = "Business Name must be at most 200 characters.";
      const sent = await recordCommands(page);
      for (const size of [{ width: 1280, height: 800 }, { width: 1024, height: 700 }]) {
        await page.setViewportSize(size);
        await name.fill("Harbour Street Bakery ".repeat(9) + "Pty");
        await page.getByRole("alert").filter({ hasText: said }).waitFor();
        assert.equal(await name.getAttribute("aria-invalid"), "true");
        await page.getByRole("button", { name: "Create Account" }).click();
        await waitUntilFocused(page, name);
        await screenshot(page, `signup-business-name-too-long-${size.width}`);
      }
      assert.deepEqual(await sent.commands(), [], "nothing was sent for a name past its limit");
      assert.equal((await hook("state")).users.length, 0);

      // At the limit it goes, kept as typed.
      const atLimit = "B".repeat(200);
      await name.fill(atLimit);
      assert.equal(await name.getAttribute("aria-invalid"), null);
      await page.getByRole("button", { name: "Create Account" }).click();
      await page.getByRole("heading", { name: "Enter verification code" }).waitFor();
      assert.equal(await must(page, "get_setting", { key: "pending_signup_business_name" }), atLimit);
    } finally {
      await stop();
    }
  });

  it("the code pasted as \"1234-5678\" fills all eight boxes, and the e-mailed code completes the sign-up", async (t) => {
    await start("/signup");
    try {
      if (!(await need(t, page, signInCommands))) return;
      const email = uniqueEmail();
      await page.getByLabel("Full Name").fill("  Ann Lee  ");
      await page.getByLabel("Email").fill(email);
      await page.getByLabel("Password", { exact: true }).fill("12345678");
      await page.getByLabel("Confirm Password").fill("12345678");
      await page.getByLabel("Business Name").fill(" Ann's Bakery ");
      await page.getByRole("button", { name: "Create Account" }).click();
      await page.getByRole("heading", { name: "Enter verification code" }).waitFor();
      await page.getByText(email, { exact: true }).waitFor();
      assert.equal(await must(page, "get_setting", { key: "pending_signup_business_name" }), " Ann's Bakery ");
      assert.equal(await must(page, "get_setting", { key: "pending_signup_full_name" }), "Ann Lee");

      const boxes = page.locator(".code-entry__box");
      const verify = page.getByRole("button", { name: "Verify" });
      const paste = (text) => boxes.first().evaluate((box, text) => {
        box.focus();
        const data = new DataTransfer();
        data.setData("text/plain", text);
        box.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
      }, text);

      assert.ok(await verify.isDisabled());
      await paste("1234-5678");
      assert.deepEqual(await boxes.evaluateAll((all) => all.map((b) => b.value)), ["1", "2", "3", "4", "5", "6", "7", "8"]);
      assert.equal(await boxes.nth(7).evaluate((b) => b === document.activeElement), true);
      assert.ok(await verify.isEnabled());

      const { code } = await lastMail(email, "signup");
      await paste(`${code.slice(0, 4)}-${code.slice(4)}`);
      const sent = await recordCommands(page);
      await verify.click();
      await waitForPath(page, "/onboarding");
      assert.deepEqual((await sent.commands()).filter((cmd) => !cmd.startsWith("plugin:")), signInSequence.slice(1, 4).concat("store_auth_tokens"));
      const state = await hook("state");
      assert.deepEqual(state.organizations.map((o) => o.name), [" Ann's Bakery "]);
      assert.equal((await must(page, "get_business")).name, " Ann's Bakery ");
    } finally {
      await stop();
    }
  });

  it("\"Resend code\" says what became of it, also once the address is already confirmed", async (t) => {
    await start("/signup");
    try {
      if (!(await need(t, page, signInCommands))) return;
      const email = uniqueEmail();
      await page.getByLabel("Full Name").fill("Ann Lee");
      await page.getByLabel("Email").fill(email);
      await page.getByLabel("Password", { exact: true }).fill("12345678");
      await page.getByLabel("Confirm Password").fill("12345678");
      await page.getByLabel("Business Name").fill("Ann's Bakery");
      await page.getByRole("button", { name: "Create Account" }).click();
      await page.getByRole("heading", { name: "Enter verification code" }).waitFor();
      const resentText =
        "If this address is still waiting for confirmation, a new code is on its way. If it is already confirmed, sign in instead.";
      const mails = async () => (await hook(`emails?to=${encodeURIComponent(email)}`)).length;

      // Still waiting: a second code goes out, and the screen says so.
      await page.getByRole("button", { name: "Resend code" }).click();
      await page.getByText(resentText).waitFor();
      assert.equal(await mails(), 2);

      // Confirmed from the e-mail's link elsewhere: the service sends nothing and answers as before.
      const confirmed = await fetch((await lastMail(email, "signup")).link, { redirect: "manual" });
      assert.equal(confirmed.status, 303);
      const resends = async () => (await hook("requests")).filter((r) => r.path.endsWith("/resend")).length;
      const before = await resends();
      await page.getByRole("button", { name: "Resend code" }).click();
      while ((await resends()) === before) await new Promise((r) => setImmediate(r));
      await page.getByRole("button", { name: "Resend code" }).waitFor();
      await page.getByText(resentText).waitFor();
      assert.equal(await mails(), 2);
    } finally {
      await stop();
    }
  });

  it("a confirmation link without a refresh token shows \"No tokens found in confirmation link\"", async (t) => {
    await start("/email-confirmation");
    try {
      if (!(await need(t, page, linkCommands))) return;
      await page.getByRole("heading", { name: "Waiting for confirmation" }).waitFor();
      await fireDeepLink(host, "vantrel://auth/callback#access_token=abc&type=signup");
      await page.getByRole("alert").filter({ hasText: "No tokens found in confirmation link" }).waitFor();
      await page.getByRole("button", { name: "Try signing in instead" }).click();
      await waitForPath(page, "/login");
    } finally {
      await stop();
    }
  });

  it("a confirmation link opened on another screen completes once, naming an empty business \"My Business\"",
    chromiumOnly("holds the next screen's load with page.route"), async (t) => {
    await start("/login");
    try {
      if (!(await need(t, page, linkCommands))) return;
      // A sign-up this app started, for an address of its own, whose pending business name is empty.
      const email = uniqueEmail();
      const signup = await fetch(`${suite.standin.url}/auth/v1/signup?redirect_to=${encodeURIComponent("vantrel://auth/callback")}`, {
        method: "POST",
        headers: { apikey: suite.standin.anonKey, "Content-Type": "application/json" },
        body: JSON.stringify({ email, password: "12345678", data: { full_name: "Ann" } }),
      });
      assert.equal(signup.status, 200);
      await must(page, "save_setting", { key: "pending_signup_business_name", value: "" });
      await must(page, "save_setting", { key: "pending_signup_email", value: email });
      const link = await followMailLink(await lastMail(email, "signup"));

      // The screen moves on to /onboarding a moment after its success; that load is held until
      // the repeated link below has gone out, so the link meets this screen however slow the machine.
      let linkRepeated;
      const repeated = new Promise((r) => (linkRepeated = r));
      await page.route((url) => url.pathname === "/onboarding", async (route) => {
        await repeated;
        await route.continue();
      });

      // The root reloads at /email-confirmation, and that screen handles the
      // very link that caused the reload: no second link is needed.
      await fireDeepLink(host, link);
      await waitForPath(page, "/email-confirmation");
      await page.getByRole("heading", { name: "Email confirmed!" }).waitFor();
      await fireDeepLink(host, link); // a repeated click does nothing more
      linkRepeated();
      await waitForPath(page, "/onboarding");

      const state = await hook("state");
      assert.deepEqual(state.organizations.map((o) => o.name), ["My Business"]);
      assert.equal((await must(page, "get_business")).name, "My Business");
      assert.equal(await must(page, "get_setting", { key: "pending_signup_business_name" }), "");
      assert.equal(await must(page, "get_setting", { key: "pending_signup_email" }), "");
      assert.equal(await must(page, "get_setting", { key: "onboarding_completed" }), null);
      assert.ok(await must(page, "get_auth_tokens"));
    } finally {
      await stop();
    }
  });

  it("a reset link opens the new-password form and updates the password at the service",
    chromiumOnly("stops the page's clock with page.clock"), async (t) => {
    await start("/forgot-password");
    try {
      if (!(await need(t, page, linkCommands))) return;
      const email = uniqueEmail();
      await hook("users", { email, password: "old-password" });
      await page.getByLabel("Email").fill(email);
      await page.getByRole("button", { name: "Send Reset Link" }).click();
      await page.getByText("Check your email for a password reset link.").waitFor();
      const mail = await lastMail(email, "recovery");
      assert.ok(mail.link.includes(encodeURIComponent("vantrel://auth/callback")));

      // A recovery link never completes a sign-up, even on the confirmation screen.
      await page.goto(`${host.origin}/email-confirmation`);
      await page.getByRole("heading", { name: "Waiting for confirmation" }).waitFor();
      await fireDeepLink(host, await followMailLink(mail));
      await waitForPath(page, "/reset-password");
      await page.getByLabel("New Password").fill("new-password");
      await page.getByLabel("Confirm Password").fill("new-password");
      // The form says so for two seconds before it moves on; the page's clock stands still until
      // the test has seen it, so a slow look cannot miss it.
      await page.clock.install();
      await page.clock.pauseAt(Date.now() + 1000);
      await page.getByRole("button", { name: "Update Password" }).click();
      await page.getByText("Password updated! Redirecting to sign in...").waitFor();
      await page.clock.resume();
      await waitForPath(page, "/login");

      const state = await hook("state");
      assert.equal(state.organizations.length, 0);
      assert.equal(await must(page, "get_auth_tokens"), null);
      const signIn = (password) => fetch(`${suite.standin.url}/auth/v1/token?grant_type=password`, {
        method: "POST",
        headers: { apikey: suite.standin.anonKey, "Content-Type": "application/json" },
        body: JSON.stringify({ email, password }),
      });
      assert.equal((await signIn("new-password")).status, 200);
      assert.equal((await signIn("old-password")).status, 400);
    } finally {
      await stop();
    }
  });

  it("a sign-up or reset link this app did not ask for is refused, saying so, and signs nobody in", async (t) => {
    await start("/login");
    try {
      if (!(await need(t, page, linkCommands))) return;
      // Someone else's account, signed up and then reset outside this app, and its two e-mailed
      // links, sent on to the owner, whose own sign-up waits here for another address.
      const email = uniqueEmail();
      const service = (path, body) => fetch(`${suite.standin.url}/auth/v1/${path}?redirect_to=${encodeURIComponent("vantrel://auth/callback")}`, {
        method: "POST",
        headers: { apikey: suite.standin.anonKey, "Content-Type": "application/json" },
        body: JSON.stringify(body),
      });
      assert.equal((await service("signup", { email, password: "12345678" })).status, 200);
      const signupLink = await followMailLink(await lastMail(email, "signup"));
      assert.equal((await service("recover", { email })).status, 200);
      const resetLink = await followMailLink(await lastMail(email, "recovery"));
      await must(page, "save_setting", { key: "pending_signup_email", value: uniqueEmail() });

      // The sign-up link opens the confirmation screen, which says why it is not used.
      await fireDeepLink(host, signupLink);
      await waitForPath(page, "/email-confirmation");
      await page.getByRole("alert").filter({
        hasText: "This confirmation link is for a sign-up that was not started in this app, so it was not used.",
      }).waitFor();
      await shotAtBothWidths(page, "foreign-signup-link");

      // The reset link, with no reset asked for here, leads to the reset request screen, saying so.
      // (Within the same page, whose listener for reset links has been there since it loaded.)
      await page.getByRole("button", { name: "Try signing in instead" }).click();
      await waitForPath(page, "/login");
      await fireDeepLink(host, resetLink);
      await waitForPath(page, "/forgot-password");
      await page.getByRole("alert").filter({
        hasText: "This password reset link was not requested from this app, so it was not used.",
      }).waitFor();
      await shotAtBothWidths(page, "foreign-reset-link");

      assert.equal(await must(page, "get_auth_tokens"), null);
      assert.equal((await hook("state")).organizations.length, 0);
      assert.equal(await must(page, "get_business"), null);
      assert.equal(pathOf(page), "/forgot-password");
    } finally {
      await stop();
    }
  });
});
