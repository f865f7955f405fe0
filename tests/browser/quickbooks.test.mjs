// Browser tests of the QuickBooks Online link: the card on the Data Sources
// page and the QuickBooks tile of the onboarding wizard. Chromium against the
// real back end over the loopback host, with QuickBooks's token endpoint and
// accounting API played by build/tests/fake-quickbooks. The desktop's browser
// opener (absent here) is answered at the page's command transport, which
// hands the test the authorisation address; the test then plays the browser
// coming back to the callback listener.
//
//   node --test tests/browser/quickbooks.test.mjs   (see tests/browser/run.sh)
//
// The callback listener binds the fixed port 63041: run inside a private
// network namespace when other tests may run beside it.
// VANTREL_SCREENSHOT_DIR, when set, receives a picture of every state.

import { spawn, spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import {
  captureOpenedUrls, missing, must, needCommands, repo, returnToListener, screenshot, signedInPage, startHost, startSuite,
  toDataSourceStep,
} from "./harness.mjs";

const fakeBinary = process.env.VANTREL_FAKE_QUICKBOOKS ?? join(repo, "build", "tests", "fake-quickbooks");
const callbackPort = 63041;
const skip = missing ?? (existsSync(fakeBinary) ? false : `${fakeBinary} is not built; QuickBooks browser tests skipped`);

let suite;
let fake;

/** The fake QuickBooks servers: their addresses by name, and `send` for a control line. */
async function startFakeQuickBooks() {
  const child = spawn(fakeBinary, [], { stdio: ["pipe", "pipe", "inherit"] });
  const said = {};
  const lines = createInterface({ input: child.stdout });
  const replies = [];
  await new Promise((resolve, reject) => {
    lines.on("line", (line) => {
      const [name, value] = line.trim().split(" ");
      if (name === "ready") resolve();
      else if (name === "ok") replies.shift()?.();
      else said[name] = value;
    });
    child.once("exit", (code) => reject(new Error(`fake QuickBooks exited with ${code}`)));
  });
  return {
    ...said,
    /** A control line ("refuse" or "serve"); resolves once the fake has taken it. */
    send: (command) => new Promise((resolve) => {
      replies.push(resolve);
      child.stdin.write(`${command}\n`);
    }),
    stop: async () => {
      child.stdin.end();
      await new Promise((r) => (child.exitCode !== null ? r() : child.once("exit", r)));
    },
  };
}

/** A host whose QuickBooks addresses and app credentials point at the fakes, on a data folder of the test's. */
async function quickBooksHost() {
  const data = mkdtempSync(join(tmpdir(), "vantrel-qbo-"));
  const host = await startHost({
    XDG_DATA_HOME: data,
    VANTREL_TEST_QBO_OAUTH_URL: fake.oauth,
    VANTREL_TEST_QBO_API_URL: fake.api,
    QBO_CLIENT_ID: "test-client",
    QBO_CLIENT_SECRET: "test-secret",
  });
  return {
    ...host,
    database: join(data, "com.morvelin.vantrel-app", "vantrel.db"),
    stop: async () => {
      await host.stop();
      rmSync(data, { recursive: true, force: true });
    },
  };
}

/** Plays the browser sent back from consent to the callback listener; answers its status. */
async function comeBack(authUrl, { state = new URL(authUrl).searchParams.get("state"), code = "consent-code" } = {}) {
  const query = new URLSearchParams({ code, state, realmId: fake.realm });
  return returnToListener(`http://127.0.0.1:${callbackPort}/callback?${query}`);
}

/** Skips the test while the back end lacks the QuickBooks commands (the sync among them unless `sync` is false). */
const backEndReady = (t, page, { sync = true } = {}) =>
  needCommands(t, page, [["get_qbo_connection_status", {}], ["disconnect_qbo", {}], ...(sync ? [["qbo_sync_now", {}]] : [])]);

async function openCard(page, host) {
  await page.goto(`${host.origin}/data-sources`);
  const card = page.getByTestId("qbo-card");
  await card.getByRole("heading", { name: "QuickBooks Online" }).waitFor();
  return card;
}

/** Clicks Connect and answers the authorisation address it opened. */
async function startConnect(card, opener) {
  const opened = opener.next();
  await card.getByRole("button", { name: "Connect to QuickBooks" }).click();
  const authUrl = await opened;
  await card.getByText("Waiting for authorisation...").waitFor();
  return authUrl;
}

async function connectThroughCard(card, opener) {
  assert.equal(await comeBack(await startConnect(card, opener)), 200);
  await card.getByText("records synced successfully.").waitFor({ timeout: 30000 });
}

/** The Sync Results tiles as "count label". */
async function tiles(card) {
  const texts = await card.locator(".accounting-results__tile").allInnerTexts();
  return texts.map((t) => t.split("\n").map((s) => s.trim()).filter(Boolean).join(" "));
}

before(async () => {
  if (skip) return;
  suite = await startSuite();
  fake = await startFakeQuickBooks();
});
after(async () => {
  await fake?.stop();
  await suite?.close();
});

describe("QuickBooks Online card", { skip }, () => {
  it("connects: waiting view, consent, the sync starting by itself, its counts; Sync Now failing, with warnings, and whole again", async (t) => {
    const host = await quickBooksHost();
    const { page, context } = await signedInPage(suite, host);
    try {
      if (!(await backEndReady(t, page))) return;
      const opener = await captureOpenedUrls(page);
      const card = await openCard(page, host);
      await card.getByText("Disconnected").waitFor();
      await screenshot(page, "qbo-not-connected");

      const authUrl = new URL(await startConnect(card, opener));
      assert.equal(authUrl.searchParams.get("client_id"), "test-client");
      assert.equal(authUrl.searchParams.get("redirect_uri"), `http://localhost:${callbackPort}/callback`);
      assert.equal(authUrl.searchParams.get("scope"), "com.intuit.quickbooks.accounting");
      await card.getByText("A browser window has opened for you to sign in to QuickBooks.", { exact: false }).waitFor();
      await screenshot(page, "qbo-waiting");

      assert.equal(await comeBack(authUrl.href), 200);
      // No click between consent and the counts: the full sync runs by itself.
      await card.getByText("records synced successfully.").waitFor({ timeout: 30000 });
      await card.getByText("Harbour Cafe Pty Ltd", { exact: true }).waitFor();
      await card.getByText(`Realm: ${fake.realm}`).waitFor();
      assert.equal((await card.locator(".accounting-card__status").innerText()).trim(), "Connected");
      assert.deepEqual(await tiles(card), ["3 Customers", "10 Invoices", "4 Bills", "1 Employees", "2 Bank Accounts"]);
      // The total counts the two vendors too.
      assert.equal(await card.locator(".accounting-results__total").innerText(), "22 records synced successfully.");
      assert.equal(await card.locator(".accounting-warnings").count(), 0);
      await screenshot(page, "qbo-connected-synced");
      assert.equal((await must(page, "get_customers")).length, 3);

      // The token service refuses the refresh every sync starts with: the sync fails and says why.
      await fake.send("refuse-token");
      await card.getByRole("button", { name: "Sync Now" }).click();
      const failed = card.getByRole("alert").filter({ hasText: "Sync failed" });
      await failed.waitFor({ timeout: 30000 });
      assert.match(await failed.innerText(), /^Sync failed\s+Token refresh failed: /);
      assert.equal(await card.locator(".accounting-results").count(), 0);
      await screenshot(page, "qbo-sync-failed");

      // The API refuses every kind: the sync goes through with one warning per kind and no counts.
      await fake.send("serve");
      await fake.send("refuse-api");
      await card.getByRole("button", { name: "Sync Now" }).click();
      await card.getByText("6 warnings").waitFor({ timeout: 30000 });
      assert.equal(await failed.count(), 0);
      assert.deepEqual(await tiles(card), ["0 Customers", "0 Invoices", "0 Bills", "0 Employees", "0 Bank Accounts"]);
      const warnings = await card.locator(".accounting-warnings__line").allInnerTexts();
      assert.deepEqual(warnings.map((w) => w.split(":")[0]), ["Customers", "Vendors", "Invoices", "Bills", "Employees", "Bank accounts"]);
      await screenshot(page, "qbo-sync-warnings");

      await fake.send("serve");
      await card.getByRole("button", { name: "Sync Now" }).click();
      await card.getByText("22 records synced successfully.", { exact: false }).waitFor({ timeout: 30000 });
      assert.equal(await card.locator(".accounting-warnings").count(), 0);

      await card.getByRole("button", { name: "View Dashboard" }).click();
      await page.waitForURL((u) => u.pathname === "/dashboard");
    } finally {
      await fake.send("serve");
      await context.close();
      await host.stop();
    }
  });

  it("Cancel, then Connect again: a fresh sign-in links the card, the one it replaced is refused", async (t) => {
    const host = await quickBooksHost();
    const { page, context } = await signedInPage(suite, host);
    try {
      if (!(await backEndReady(t, page, { sync: false }))) return;
      const opener = await captureOpenedUrls(page);
      const card = await openCard(page, host);

      // The first listener still waits on its port; the second Connect takes the port over.
      const first = await startConnect(card, opener);
      await card.getByRole("button", { name: "Cancel" }).click();
      const second = await startConnect(card, opener);
      assert.equal(await card.getByText("Failed to start auth:", { exact: false }).count(), 0);
      await screenshot(page, "qbo-connect-again");
      assert.equal(await comeBack(second), 200);
      await card.getByText("Harbour Cafe Pty Ltd", { exact: true }).waitFor();
      assert.equal((await card.locator(".accounting-card__status").innerText()).trim(), "Connected");
      // The replaced sign-in finds nobody listening any more.
      await assert.rejects(comeBack(first));
    } finally {
      await context.close();
      await host.stop();
    }
  });

  it("Cancel: a replaced sign-in is refused; one finished after Cancel shows only on reopening", async (t) => {
    const host = await quickBooksHost();
    const { page, context } = await signedInPage(suite, host);
    try {
      if (!(await backEndReady(t, page, { sync: false }))) return;
      const opener = await captureOpenedUrls(page);
      const card = await openCard(page, host);
      const connect = card.getByRole("button", { name: "Connect to QuickBooks" });

      // Connect, Cancel, Connect, Cancel: the first sign-in no longer matches, and the card, no
      // longer waiting, says nothing of it.
      const first = await startConnect(card, opener);
      await card.getByRole("button", { name: "Cancel" }).click();
      await startConnect(card, opener);
      await card.getByRole("button", { name: "Cancel" }).click();
      assert.equal(await comeBack(first), 400);
      assert.equal(await must(page, "get_qbo_connection_status"), null);
      assert.ok(await connect.isVisible());

      // Cancelled, then finished in the browser: the back end links, the card does not follow.
      const third = await startConnect(card, opener);
      await card.getByRole("button", { name: "Cancel" }).click();
      await connect.waitFor();
      assert.equal(await comeBack(third), 200);
      assert.equal((await must(page, "get_qbo_connection_status")).company_name, "Harbour Cafe Pty Ltd");
      assert.ok(await connect.isVisible());
      assert.equal(await card.getByText("Harbour Cafe Pty Ltd").count(), 0);

      await page.reload();
      await card.getByText("Harbour Cafe Pty Ltd", { exact: true }).waitFor();
      assert.equal((await card.locator(".accounting-card__status").innerText()).trim(), "Connected");
    } finally {
      await context.close();
      await host.stop();
    }
  });

  it("an error event (a callback with another state) shows its text and brings the connect button back", async (t) => {
    const host = await quickBooksHost();
    const { page, context } = await signedInPage(suite, host);
    try {
      if (!(await backEndReady(t, page, { sync: false }))) return;
      const opener = await captureOpenedUrls(page);
      const card = await openCard(page, host);
      const authUrl = await startConnect(card, opener);
      assert.equal(await comeBack(authUrl, { state: "not-the-state" }), 400);
      await card.getByText("State mismatch — possible CSRF. Try again.").waitFor();
      await card.getByRole("button", { name: "Connect to QuickBooks" }).waitFor();
      assert.equal(await must(page, "get_qbo_connection_status"), null);
      await screenshot(page, "qbo-auth-error");
    } finally {
      await context.close();
      await host.stop();
    }
  });

  it("disconnects: Keep Data leaves every record; Delete Data empties transactions and customers and keeps vendors", async (t) => {
    const host = await quickBooksHost();
    const { page, context } = await signedInPage(suite, host);
    try {
      if (!(await backEndReady(t, page))) return;
      const opener = await captureOpenedUrls(page);
      const card = await openCard(page, host);
      await connectThroughCard(card, opener);
      const customers = (await must(page, "get_customers")).length;
      const transactions = (await must(page, "get_transactions", { limit: 1000 })).length;
      const vendors = (await must(page, "get_vendors")).length;
      assert.ok(customers > 0 && transactions > 0 && vendors > 0);

      const disconnect = async (choice) => {
        await card.getByRole("button", { name: "Disconnect" }).click();
        const dialog = page.getByRole("dialog", { name: "Disconnect QuickBooks?" });
        await dialog.waitFor();
        if (choice === "Disconnect & Delete Data") await screenshot(page, "qbo-disconnect-dialog");
        await dialog.getByRole("button", { name: choice }).click();
        await card.getByRole("button", { name: "Connect to QuickBooks" }).waitFor();
        assert.equal(await must(page, "get_qbo_connection_status"), null);
      };

      // Cancel only closes the dialog.
      await card.getByRole("button", { name: "Disconnect" }).click();
      await page.getByRole("dialog", { name: "Disconnect QuickBooks?" }).getByRole("button", { name: "Cancel" }).click();
      await page.getByRole("dialog").waitFor({ state: "detached" });
      assert.notEqual(await must(page, "get_qbo_connection_status"), null);

      await disconnect("Disconnect Only (Keep Data)");
      assert.equal((await must(page, "get_customers")).length, customers);
      assert.equal((await must(page, "get_transactions", { limit: 1000 })).length, transactions);

      await connectThroughCard(card, opener);
      await disconnect("Disconnect & Delete Data");
      assert.equal((await must(page, "get_customers")).length, 0);
      assert.equal((await must(page, "get_transactions", { limit: 1000 })).length, 0);
      assert.equal((await must(page, "get_vendors")).length, vendors);
      await screenshot(page, "qbo-disconnected");
    } finally {
      await context.close();
      await host.stop();
    }
  });

  it("with Xero linked, the card offers no connect button but the one-at-a-time notice", async (t) => {
    const host = await quickBooksHost();
    const { page, context } = await signedInPage(suite, host);
    try {
      if (!(await backEndReady(t, page, { sync: false }))) return;
      await must(page, "create_business", { name: "Harbour Cafe" });
      const linked = spawnSync("sqlite3", [host.database, "UPDATE business SET xero_tenant_id = 'tenant-1'"], { encoding: "utf8" });
      assert.equal(linked.status, 0, linked.stderr);
      const card = await openCard(page, host);
      await card.getByText("Only one accounting integration can be active at a time. Disconnect Xero above to connect QuickBooks.").waitFor();
      assert.equal(await card.getByRole("button", { name: "Connect to QuickBooks" }).count(), 0);
      await screenshot(page, "qbo-xero-linked");
    } finally {
      await context.close();
      await host.stop();
    }
  });
});

describe("onboarding through the QuickBooks tile", { skip }, () => {
  it("waiting, syncing, connected with the company and four counts, then Continue to the dashboard", async (t) => {
    const host = await quickBooksHost();
    const context = await suite.browser.newContext({ viewport: { width: 1280, height: 900 } });
    const page = await context.newPage();
    try {
      await page.goto(host.url);
      const email = `user-${Math.random().toString(36).slice(2)}@example.com`;
      await suite.hook("users", { email, password: "password123", full_name: "Ann Lee", organization: { name: "Ann's Cafe", onboarding_completed: false } });
      const pair = await suite.hook("tokens", { email });
      for (let i = 0; i < 5 && (await must(page, "get_auth_tokens")) !== null; i++) await must(page, "delete_auth_tokens");
      await must(page, "store_auth_tokens", { accessToken: pair.access_token, refreshToken: pair.refresh_token });
      if (!(await backEndReady(t, page))) return;
      const opener = await captureOpenedUrls(page);

      await page.goto(`${host.origin}/dashboard`);
      await page.waitForURL((u) => u.pathname === "/onboarding");
      await toDataSourceStep(page);

      const opened = opener.next();
      await page.getByRole("button", { name: /QuickBooks/ }).click();
      const authUrl = await opened;
      await page.getByText("Waiting for QuickBooks authorisation...").waitFor();
      await screenshot(page, "qbo-onboarding-waiting");
      assert.equal(await comeBack(authUrl), 200);

      await page.getByText("Connected to QuickBooks").waitFor({ timeout: 30000 });
      await page.getByText("Harbour Cafe Pty Ltd").waitFor();
      const counts = await page.locator(".service-connected__count").allInnerTexts();
      assert.deepEqual(counts.map((t) => t.split("\n").map((s) => s.trim()).filter(Boolean).join(" ")),
        ["3 Contacts", "10 Invoices", "4 Bills", "2 Bank Accounts"]);
      await screenshot(page, "qbo-onboarding-connected");

      await page.getByRole("button", { name: "Continue" }).click();
      await page.waitForURL((u) => u.pathname === "/dashboard", { timeout: 15000 });
    } finally {
      await context.close();
      await host.stop();
    }
  });
});
