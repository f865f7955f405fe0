// Browser tests of the Xero link's screens: Chromium against the real back end over the
// loopback host, with Xero's hosts served by the fake (build/tests/fake-xero). The page's
// request to open the consent page is answered by the test, which then does what the user's
// browser would: it follows the consent page back to the callback listener, so every outcome
// reaches the page as the back end's own events.
//
// VANTREL_SCREENSHOT_DIR, when set, receives a picture of each state of the card, the dialog
// and the wizard's data-source step.

import { existsSync } from "node:fs";
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import {
  approveXero, captureOpenedUrls, fakeXeroBinary, freePort, missing, must, screenshot, signedInPage,
  startFakeXero, startHost, startSuite, toDataSourceStep, waitForPath,
} from "./harness.mjs";

const skip = missing ?? (existsSync(fakeXeroBinary) ? false : `${fakeXeroBinary} is not built`);
let suite;

const PORT_IN_USE = /^Failed to start auth: Port \d+ is in use by another application\. Please close it and try again\.$/;

/**
 * A signed-in page whose back end talks to a fresh Xero fake (started with `fakeOptions`) and
 * listens for the callback on a port of its own; `body` gets what it needs to drive the link.
 */
async function withXero(fakeOptions, body) {
  await suite.hook("reset", {});
  const fake = await startFakeXero(fakeOptions);
  const callbackPort = await freePort();
  const host = await startHost({ VANTREL_TEST_XERO_URL: fake.url, VANTREL_TEST_XERO_CALLBACK_PORT: String(callbackPort) });
  const { page, context } = await signedInPage(suite, host);
  const opener = await captureOpenedUrls(page);
  try {
    await body({ page, host, fake, opener, approve: (url, options) => approveXero(url, callbackPort, options) });
  } finally {
    await context.close();
    await host.stop();
    await fake.stop();
  }
}

const card = (page) => page.getByTestId("xero-card");
const dataLabel = (page) => page.locator('[data-nav="data"] .nav-item__label');

async function openCard(page, host) {
  await page.goto(`${host.origin}/data-sources`);
  await waitForPath(page, "/data-sources");
  await card(page).getByRole("button", { name: "Connect to Xero" }).waitFor({ timeout: 15000 });
}

/** Connect, approve in the "browser", and wait for the connected card. */
async function connect(page, opener, approve) {
  await card(page).getByRole("button", { name: "Connect to Xero" }).click();
  assert.equal(await approve(await opener.next()), 200);
  await card(page).getByText("Harbour Cafe").waitFor();
  // The organisation shows in the same frame as "Syncing..."; the automatic sync that
  // follows the link has ended, written or failed, once the button reads "Sync Now" again.
  await card(page).getByRole("button", { name: "Sync Now" }).waitFor();
}

/** The tiles of the results box as [count, label] pairs. */
const tiles = (page) => card(page).locator(".accounting-results__tile")
  .evaluateAll((els) => els.map((el) => [el.querySelector("dd").textContent, el.querySelector("dt").textContent]));

describe("the Xero link in Chromium", { skip }, () => {
  before(async () => {
    suite = await startSuite();
  });
  after(async () => {
    await suite?.close();
  });

  it("connects through the consent page, syncs at once and shows the counts; the other screens offer Xero", async () => {
    await withXero([], async ({ page, host, opener, approve }) => {
      await openCard(page, host);
      const idle = card(page);
      await idle.getByText("Connect your Xero account to automatically import contacts, invoices, employees, and payroll data.").waitFor();
      await idle.getByText("Disconnected").waitFor();
      const blue = await idle.getByRole("button", { name: "Connect to Xero" }).evaluate((b) => getComputedStyle(b).backgroundColor);
      assert.equal(blue, "rgb(19, 181, 234)");
      assert.equal(await dataLabel(page).textContent(), "Connect Data");
      await screenshot(page, "xero-card-idle");

      await idle.getByRole("button", { name: "Connect to Xero" }).click();
      const authUrl = await opener.next();
      assert.match(authUrl, /\/identity\/connect\/authorize\?response_type=code&client_id=/);
      await card(page).getByText("Waiting for authorisation...").waitFor();
      await card(page).getByText("A browser window has opened for you to sign in to Xero. Once you approve access, Vantrel will connect automatically.").waitFor();
      await screenshot(page, "xero-card-waiting");

      assert.equal(await approve(authUrl), 200);
      await card(page).getByText("Harbour Cafe").waitFor();
      await card(page).getByText("tenant-1").waitFor();
      await card(page).getByText("Connected").waitFor();
      await page.waitForFunction(() => document.querySelector('[data-nav="data"] .nav-item__label')?.textContent === "Xero");
      assert.equal(await page.locator('[data-nav="data"] .dot--green').count(), 1);
      await card(page).getByRole("region", { name: "Sync Results" }).waitFor();
      assert.deepEqual(await tiles(page), [
        ["3", "Contacts"], ["2", "Invoices"], ["1", "Bills"], ["2", "Employees & Payroll"], ["1", "Bank Accounts"],
      ]);
      await card(page).getByText("9 records synced successfully.").waitFor();
      assert.equal(await card(page).getByText(/warning/).count(), 0);
      assert.equal((await must(page, "get_transactions", {})).length, 3);
      await screenshot(page, "xero-card-connected");

      await card(page).getByRole("button", { name: "View Dashboard" }).click();
      await waitForPath(page, "/dashboard");
      const sync = page.locator(".dashboard__sync");
      await sync.waitFor({ timeout: 15000 });
      await sync.click();
      await page.waitForFunction(() => {
        const b = document.querySelector(".dashboard__sync");
        return b && !b.disabled && b.textContent === "Sync";
      }, null, { timeout: 15000 });

      await page.goto(`${host.origin}/know-your-numbers/labor-costs/employees`);
      const importButton = page.getByRole("button", { name: "Import from Xero" });
      await importButton.waitFor({ timeout: 15000 });
      await must(page, "delete_employee", { id: (await must(page, "get_employees", {}))[0].id });
      await importButton.click();
      await page.getByText("Mia Chen").first().waitFor({ timeout: 15000 });
    });
  });

  it("counts one warning in the singular, and Sync Now runs again", async () => {
    await withXero(["--payroll-forbidden"], async ({ page, host, opener, approve }) => {
      await openCard(page, host);
      await connect(page, opener, approve);
      const warnings = card(page).locator(".accounting-warnings");
      await warnings.waitFor();
      assert.equal((await warnings.locator(".accounting-warnings__title").textContent()).trim(), "1 warning");
      assert.match(await warnings.locator(".accounting-warnings__line").textContent(), /^Payroll: /);
      await card(page).getByText("8 records synced successfully.").waitFor();
      await screenshot(page, "xero-card-warning");

      // Held at the transport until the busy button has been seen: the fake answers a sync
      // faster than a loaded machine may look.
      let release;
      const held = new Promise((r) => (release = r));
      const hold = async (route) => {
        if (route.request().postDataJSON()?.cmd === "xero_sync_now") await held;
        await route.fallback();
      };
      await page.route("**/ipc/invoke", hold);
      await card(page).getByRole("button", { name: "Sync Now" }).click();
      await card(page).getByRole("button", { name: "Syncing..." }).waitFor();
      release();
      await card(page).getByRole("button", { name: "Sync Now" }).waitFor({ timeout: 15000 });
      await page.unroute("**/ipc/invoke", hold);
      await warnings.waitFor();
    });
  });

  it("a sync that fails shows the card connected with the failure", async () => {
    await withXero(["--refresh-fails"], async ({ page, host, opener, approve }) => {
      await openCard(page, host);
      await connect(page, opener, approve);
      const failure = card(page).locator(".accounting-failure");
      await failure.getByText("Sync failed").waitFor();
      assert.match(await failure.locator(".accounting-failure__text").textContent(), /^Token refresh failed: /);
      assert.equal(await card(page).getByRole("region", { name: "Sync Results" }).count(), 0);
      assert.equal(await card(page).getByRole("button", { name: "View Dashboard" }).count(), 0);
      await screenshot(page, "xero-card-sync-failed");
    });
  });

  it("Cancel, then Connect again: a fresh sign-in links the card, the one it replaced is refused", async () => {
    await withXero([], async ({ page, host, opener, approve }) => {
      await openCard(page, host);
      await card(page).getByRole("button", { name: "Connect to Xero" }).click();
      const first = await opener.next();
      await card(page).getByRole("button", { name: "Cancel" }).click();
      // The first listener still waits on its port; the second Connect takes the port over.
      await card(page).getByRole("button", { name: "Connect to Xero" }).click();
      const second = await opener.next();
      await card(page).getByText("Waiting for authorisation...").waitFor();
      assert.equal(await card(page).getByText(PORT_IN_USE).count(), 0);
      await screenshot(page, "xero-card-connect-again");
      assert.equal(await approve(second), 200);
      await card(page).getByText("Harbour Cafe").waitFor();
      await card(page).getByRole("button", { name: "Sync Now" }).waitFor();
      // The replaced sign-in finds nobody listening any more.
      await assert.rejects(approve(first));
    });
  });

  it("Cancel: the card stops listening; a replaced sign-in is refused and a late approval links Xero unseen by the card", async () => {
    await withXero([], async ({ page, host, opener, approve }) => {
      await openCard(page, host);
      await card(page).getByRole("button", { name: "Connect to Xero" }).click();
      const first = await opener.next();
      await card(page).getByRole("button", { name: "Cancel" }).click();
      await card(page).getByRole("button", { name: "Connect to Xero" }).click();
      await opener.next();
      await card(page).getByRole("button", { name: "Cancel" }).click();
      // The second start replaced the pending state: the first approval is turned away, and the
      // card, no longer waiting, says nothing of it.
      assert.equal(await approve(first), 400);
      assert.equal(await must(page, "get_xero_connection_status", {}), null);
      assert.equal(await card(page).getByText("State mismatch", { exact: false }).count(), 0);

      await card(page).getByRole("button", { name: "Connect to Xero" }).click();
      const third = await opener.next();
      await card(page).getByRole("button", { name: "Cancel" }).click();
      assert.equal(await approve(third), 200);
      await page.waitForFunction(() => document.querySelector('[data-nav="data"] .nav-item__label')?.textContent === "Xero");
      assert.notEqual(await must(page, "get_xero_connection_status", {}), null);
      assert.equal(await card(page).getByRole("button", { name: "Connect to Xero" }).count(), 1);
      assert.equal(await card(page).getByText("Harbour Cafe").count(), 0);
    });
  });

  it("an error from the listener shows its text and returns to the button", async () => {
    await withXero([], async ({ page, host, opener, approve }) => {
      await openCard(page, host);
      await card(page).getByRole("button", { name: "Connect to Xero" }).click();
      assert.equal(await approve(await opener.next(), { state: "forged" }), 400);
      await card(page).getByText("State mismatch — possible CSRF. Try again.").waitFor();
      await card(page).getByRole("button", { name: "Connect to Xero" }).waitFor();
      assert.equal(await must(page, "get_xero_connection_status", {}), null);
    });
  });

  it("the disconnect dialog: Cancel, keep the data, delete the data", async () => {
    await withXero([], async ({ page, host, opener, approve }) => {
      await must(page, "create_business", { name: "Harbour Cafe" });
      await must(page, "create_transaction", { date: "2026-12-01", transactionType: "income", amount: 50, description: "Till", category: null });
      await must(page, "create_vendor", { input: { vendor_name: "Hand Vendor" } });
      await openCard(page, host);
      await connect(page, opener, approve);
      const transactions = (await must(page, "get_transactions", {})).length;
      const vendors = (await must(page, "get_vendors", {})).length;
      const employees = (await must(page, "get_employees", {})).length;
      assert.ok(transactions >= 1);

      await card(page).getByRole("button", { name: "Disconnect" }).click();
      const dialog = page.getByRole("dialog", { name: "Disconnect Xero?" });
      await dialog.waitFor();
      await dialog.getByText(/^Would you also like to delete your transactions and customers\? "Disconnect & Delete Data" deletes every transaction and customer in Vantrel, whether it was synced from Xero, imported from a file or entered by hand/).waitFor();
      await dialog.getByText(/^Vendors, employees, payroll runs and bank accounts are kept either way\./).waitFor();
      await screenshot(page, "xero-disconnect-dialog");
      await dialog.getByRole("button", { name: "Cancel" }).click();
      await dialog.waitFor({ state: "detached" });
      assert.notEqual(await must(page, "get_xero_connection_status", {}), null);

      await card(page).getByRole("button", { name: "Disconnect" }).click();
      await dialog.getByRole("button", { name: "Disconnect Only (Keep Data)" }).click();
      await card(page).getByRole("button", { name: "Connect to Xero" }).waitFor();
      assert.equal(await must(page, "get_xero_connection_status", {}), null);
      assert.equal((await must(page, "get_transactions", {})).length, transactions);

      await connect(page, opener, approve);
      await card(page).getByRole("button", { name: "Disconnect" }).click();
      await dialog.getByRole("button", { name: "Disconnect & Delete Data" }).click();
      await card(page).getByRole("button", { name: "Connect to Xero" }).waitFor();
      assert.equal(await must(page, "get_xero_connection_status", {}), null);
      assert.deepEqual(await must(page, "get_transactions", {}), []);
      assert.deepEqual(await must(page, "get_customers", {}), []);
      // What the dialog says stays, stays.
      assert.equal((await must(page, "get_vendors", {})).length, vendors);
      assert.equal((await must(page, "get_employees", {})).length, employees);
    });
  });

  it("the onboarding step waits, syncs and shows the counts through the real events", async () => {
    await withXero(["--hold-sync"], async ({ page, host, fake, opener, approve }) => {
      await must(page, "save_setting", { key: "onboarding_completed", value: "false" });
      await page.goto(`${host.origin}/onboarding`);
      await toDataSourceStep(page);

      await page.getByRole("button", { name: /Connect to Xero/ }).click();
      const authUrl = await opener.next();
      await page.getByText("Waiting for Xero authorisation...").waitFor();
      await screenshot(page, "onboarding-xero-waiting");

      assert.equal(await approve(authUrl), 200);
      await page.getByText("Syncing your data from Xero...").waitFor();
      await page.getByText("Importing contacts, invoices, and bills so your dashboard is ready.").waitFor();
      await screenshot(page, "onboarding-xero-syncing");
      fake.release();
      await page.getByText("Connected to Xero").waitFor({ timeout: 15000 });
      await page.getByText("Harbour Cafe").waitFor();
      const counts = await page.locator(".service-connected__count")
        .evaluateAll((els) => els.map((el) => [el.querySelector("dd").textContent, el.querySelector("dt").textContent]));
      assert.deepEqual(counts, [["3", "Contacts"], ["2", "Invoices"], ["1", "Bills"], ["1", "Bank Accounts"]]);
      await screenshot(page, "onboarding-xero-connected");
      await page.getByRole("button", { name: "Continue" }).click();
      await waitForPath(page, "/dashboard");
      assert.equal(await must(page, "get_setting", { key: "onboarding_completed" }), "true");
    });
  });
});
