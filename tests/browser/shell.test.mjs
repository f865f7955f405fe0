// Browser tests of the page's shell: Chromium (Debian's, through
// playwright-core) against the real back end over the loopback HTTP host and
// the local stand-in of the hosted sign-in service. Nothing is mocked.
//
//   node --test tests/browser/
//
// Needs: build/tests/vantrel-http-host-loopback (or VANTREL_HTTP_HOST), a host built with
// VANTREL_TEST_ORIGINS=ON, whose embedded page was built with VITE_SUPABASE_URL
// pointing at http://127.0.0.1:${VANTREL_STANDIN_PORT:-54321} (the default), and a
// credential store (run inside dbus-run-session with an unlocked keyring; see
// tests/browser/run.sh). Skips with a message when the host is missing.

import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createServer as createHttpsServer } from "node:https";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import {
  chromiumOnly, ipc, missing, must, needCommands, pathOf, screenshot, startHost, startSuite, targetName, waitForPath,
} from "./harness.mjs";

let suite;
const hook = (path, body) => suite.hook(path, body);
const openPage = (host) => suite.openPage(host);

async function seedSignedIn(page, { expiresIn, onboarding = "true", fullName = "Ann Lee" } = {}) {
  const email = `user-${Math.random().toString(36).slice(2)}@example.com`;
  await hook("users", { email, password: "password123", full_name: fullName });
  const pair = await hook("tokens", { email, expires_in: expiresIn });
  await must(page, "store_auth_tokens", { accessToken: pair.access_token, refreshToken: pair.refresh_token });
  if (onboarding !== null) await must(page, "save_setting", { key: "onboarding_completed", value: onboarding });
  return { email, pair };
}

describe(`page shell in ${targetName}`, { skip: missing ?? false }, () => {
  before(async () => {
    suite = await startSuite();
  });
  after(async () => {
    await suite?.close();
  });

  const needed = [["get_auth_tokens", {}], ["get_setting", { key: "onboarding_completed" }]];

  it("without a stored pair the page lands on /login", async (t) => {
    await hook("reset", {});
    const host = await startHost();
    const { page, context } = await openPage(host);
    try {
      if (!(await needCommands(t, page, needed))) return;
      await page.goto(`${host.origin}/dashboard`);
      await waitForPath(page, "/login");
      await page.getByRole("heading", { name: "Welcome back" }).waitFor();
    } finally {
      await context.close();
      await host.stop();
    }
  });

  it("a pair the service rejects is deleted and the page lands on /login", async (t) => {
    await hook("reset", {});
    const host = await startHost();
    const { page, context } = await openPage(host);
    try {
      if (!(await needCommands(t, page, needed))) return;
      const { pair } = await seedSignedIn(page, { expiresIn: -60 });
      await must(page, "store_auth_tokens", { accessToken: pair.access_token, refreshToken: "no-such-refresh-token" });
      await page.goto(`${host.origin}/`);
      await waitForPath(page, "/login");
      assert.equal(await must(page, "get_auth_tokens"), null);
    } finally {
      await context.close();
      await host.stop();
    }
  });

  it("a renewed pair is stored and the user is signed in", async (t) => {
    await hook("reset", {});
    const host = await startHost();
    const { page, context } = await openPage(host);
    try {
      if (!(await needCommands(t, page, needed))) return;
      const { pair } = await seedSignedIn(page, { expiresIn: -60 });
      await page.goto(`${host.origin}/`);
      await waitForPath(page, "/dashboard");
      await page.getByRole("heading", { name: "Dashboard" }).waitFor();
      const stored = await must(page, "get_auth_tokens");
      assert.notEqual(stored.access_token, pair.access_token);
      assert.notEqual(stored.refresh_token, pair.refresh_token);
      // The stored pair is the live one at the service.
      const res = await fetch(`${suite.standin.url}/auth/v1/user`, {
        headers: { apikey: suite.standin.anonKey, Authorization: `Bearer ${stored.access_token}` },
      });
      assert.equal(res.status, 200);
    } finally {
      await context.close();
      await host.stop();
    }
  });

  for (const value of ["TRUE", "", null]) {
    it(`onboarding_completed ${JSON.stringify(value)} leads to /onboarding`, async (t) => {
      await hook("reset", {});
      const host = await startHost();
      const { page, context } = await openPage(host);
      try {
        if (!(await needCommands(t, page, needed))) return;
        await seedSignedIn(page, { onboarding: value });
        await page.goto(`${host.origin}/dashboard`);
        await waitForPath(page, "/onboarding");
      } finally {
        await context.close();
        await host.stop();
      }
    });
  }

  it("the account page saves a trimmed full name", async (t) => {
    await hook("reset", {});
    const host = await startHost();
    const { page, context } = await openPage(host);
    try {
      if (!(await needCommands(t, page, needed))) return;
      const { email } = await seedSignedIn(page);
      await page.goto(`${host.origin}/account`);
      await page.getByRole("heading", { name: "Account" }).waitFor();
      await page.getByText("Ann Lee", { exact: true }).first().waitFor();
      await page.getByRole("button", { name: "Change name" }).click();
      const field = page.getByPlaceholder("Your full name");
      // A name past a line is said at the field and beside the button, and nothing is saved.
      await field.fill("Johanna ".repeat(25) + "Lee");
      const dialog = page.getByRole("dialog", { name: "Change your name" });
      await dialog.locator(".field__problem").getByText("Full name must be at most 200 characters.", { exact: true }).waitFor();
      await page.getByRole("button", { name: "Save" }).click({ force: true });
      await dialog.locator(".modal__actions .form-check").getByText("Full name must be at most 200 characters.", { exact: true }).waitFor();
      for (const [width, height] of [[1280, 800], [1024, 700]]) {
        await page.setViewportSize({ width, height });
        await screenshot(page, `account-name-too-long-${width}`);
      }
      await page.setViewportSize({ width: 1280, height: 800 });
      assert.equal((await hook("state")).users.find((u) => u.email === email).user_metadata.full_name, "Ann Lee");
      await field.fill("  Jo  ");
      await page.getByRole("button", { name: "Save" }).click();
      await page.getByRole("dialog").waitFor({ state: "detached" });
      const state = await hook("state");
      const user = state.users.find((u) => u.email === email);
      assert.equal(user.user_metadata.full_name, "Jo");
      const profile = state.user_profiles.find((p) => p.id === user.id);
      assert.equal(profile.full_name, "Jo");
      assert.match(profile.updated_at, /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/);
      assert.equal(await page.locator(".profile-card__name").textContent(), "Jo");
      assert.equal(await page.locator(".profile-card .avatar").textContent(), "J");
      // The sidebar shows the new name at once, not the one it read when it opened.
      assert.equal(await page.locator(".user-box__name").textContent(), "Jo");
      assert.equal(await page.locator(".user-box .avatar").textContent(), "J");
      for (const [width, height] of [[1280, 800], [1024, 700]]) {
        await page.setViewportSize({ width, height });
        await screenshot(page, `account-name-changed-${width}`);
      }
    } finally {
      await context.close();
      await host.stop();
    }
  });

  it("the update banner shows five seconds after the layout opens", chromiumOnly("moves the page's clock with page.clock"), async (t) => {
    await hook("reset", {});
    // A release manifest newer than the app's version, on the loopback
    // interface over HTTPS (the updater fetches nothing else), with a
    // self-signed certificate that only the updater of this host trusts.
    const tls = mkdtempSync(join(tmpdir(), "vantrel-feed-"));
    execFileSync("openssl", ["req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
      "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
      "-keyout", join(tls, "key.pem"), "-out", join(tls, "cert.pem")], { stdio: "ignore" });
    const feed = createHttpsServer({
      key: readFileSync(join(tls, "key.pem")),
      cert: readFileSync(join(tls, "cert.pem")),
    }, (req, res) => {
      res.writeHead(200, { "Content-Type": "application/json" });
      res.end(JSON.stringify({
        version: "9.9.9",
        notes: "Test release",
        pub_date: "2026-01-01T00:00:00Z",
        platforms: { "linux-x86_64": { signature: "", url: "https://127.0.0.1:9/vantrel.tar.gz" } },
      }));
    });
    await new Promise((r) => feed.listen(0, "127.0.0.1", r));
    const feedUrl = `https://127.0.0.1:${feed.address().port}/latest.json`;
    const host = await startHost({ VANTREL_UPDATER_ENDPOINT: feedUrl, VANTREL_UPDATER_CA_FILE: join(tls, "cert.pem") });
    const { page, context } = await openPage(host);
    try {
      if (!(await needCommands(t, page, needed))) return;
      const offered = await ipc(page, "plugin:updater|check", {});
      if ("error" in offered || !offered.value) {
        t.skip(`the host does not check the test feed (VANTREL_UPDATER_ENDPOINT): ${JSON.stringify(offered)}`);
        return;
      }
      await seedSignedIn(page);
      // The page's clock stands still from the next load on and moves only as the test moves it,
      // so "not before five seconds" holds however slowly the machine runs.
      await page.clock.install();
      await page.clock.pauseAt(Date.now() + 1000);
      // Each timer the page sets is noted with the page's time and whether it has fired, so the
      // test sees when the layout has scheduled its check and whether the check has run.
      await context.addInitScript(() => {
        const setTimer = window.setTimeout;
        window.__timers = [];
        window.setTimeout = (handler, delay, ...rest) => {
          const timer = { delay, at: Date.now(), fired: false };
          window.__timers.push(timer);
          const run = typeof handler === "function" ? (...a) => {
            timer.fired = true;
            handler(...a);
          } : handler;
          return setTimer(run, delay, ...rest);
        };
      });
      const checkTimer = () => page.evaluate(() => window.__timers?.find((t) => t.delay === 5000) ?? null);
      const pageNow = () => page.evaluate(() => Date.now());
      await page.goto(`${host.origin}/dashboard`);
      // Loading needs the page's own short timers: time moves on in small steps until the layout
      // has opened and scheduled its check.
      const deadline = Date.now() + 30000;
      let check;
      while (!(check = await checkTimer())) {
        assert.ok(Date.now() < deadline, "the layout never scheduled its update check");
        await page.clock.runFor(100);
      }
      await page.getByRole("heading", { name: "Dashboard" }).waitFor();
      const banner = page.getByText("A new version (v9.9.9) is available.");
      await page.clock.runFor(check.at + 4999 - (await pageNow()));
      assert.equal((await checkTimer()).fired, false, "the check ran before five seconds");
      assert.equal(await banner.count(), 0, "no banner before five seconds");
      await page.clock.runFor(1);
      assert.equal((await checkTimer()).fired, true, "the check has not run at five seconds");
      await banner.waitFor({ timeout: 8000 });
      assert.ok((await pageNow()) - check.at >= 5000, "banner appeared too early");
      await page.getByRole("button", { name: "Update Now" }).waitFor();
      await page.getByRole("button", { name: "Dismiss update" }).click();
      await banner.waitFor({ state: "detached" });
      assert.equal(await banner.count(), 0);
    } finally {
      await context.close();
      await host.stop();
      await new Promise((r) => feed.close(r));
      rmSync(tls, { recursive: true, force: true });
    }
  });
});
