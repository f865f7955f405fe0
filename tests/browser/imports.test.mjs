// Browser tests of file imports: Chromium against the real back end over the
// loopback host. Files are read by the back end from tests/fixtures/imports.
//
//   node --test tests/browser/imports.test.mjs   (see tests/browser/run.sh)
//
// VANTREL_SCREENSHOT_DIR, when set, receives a picture of every step.

import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { missing, must, repo, screenshot, signedInPage, startHost, startSuite } from "./harness.mjs";

const fixtures = join(repo, "tests", "fixtures", "imports");
const ledgerMapping = {
  Date: "date", Client: "customer", Service: "service", Category: "category", Amount: "amount", Status: "payment_status",
};

let suite;

describe("imports in the browser", { skip: missing ?? false }, () => {
  before(async () => {
    suite = await startSuite();
  });
  after(async () => {
    await suite?.close();
  });

  it("a year of books imported through the commands gives the dashboard hand-worked figures", async () => {
    await suite.hook("reset", {});
    const host = await startHost();
    const { page, context } = await signedInPage(suite, host);
    try {
      const preview = await must(page, "import_file", { filePath: join(fixtures, "ledger_2024.csv") });
      await must(page, "detect_columns", { importId: preview.id });
      const result = await must(page, "normalize_import", { importId: preview.id, mapping: ledgerMapping });
      assert.deepEqual([result.transactions_created, result.customers_created], [38, 2]);
      await must(page, "save_setting", {
        key: "dashboard_pinned_metrics", value: '["revenue","expenses","ytd_revenue","ytd_expenses"]',
      });

      // Seen from 25 September 2024. September: Acme 1,200 and Birch 800 in, rent 500 and Birch's
      // 200 refund out. August: 2,000 in, 500 out. The year: 12 × 2,000 in; 12 × 500 rent, the
      // March refund of 1,200 and the September one of 200 out (the repeated June sale counts once).
      await page.clock.setFixedTime(new Date(2024, 8, 25, 12, 0, 0));
      await page.goto(`${host.origin}/dashboard`);
      await page.getByTestId("profit-value").waitFor();
      await page.locator(".skeleton-page").waitFor({ state: "detached" });
      const value = (id) => page.locator(`[data-metric="${id}"] .metric-card__value`).textContent();
      assert.equal(await page.getByTestId("profit-value").textContent(), "$1,300.00");
      assert.equal(await value("revenue"), "$2,000.00");
      assert.equal(await value("expenses"), "$700.00");
      assert.equal(await value("ytd_revenue"), "$24,000.00");
      assert.equal(await value("ytd_expenses"), "$7,400.00");
      // Profit 1,300 against August's 1,500.
      const change = page.locator(".profit-card .change-line");
      assert.equal(await change.getAttribute("data-direction"), "down");
      assert.equal(await change.textContent(), "13.3% vs last month");
      await screenshot(page, "imports-ledger-dashboard");
    } finally {
      await context.close();
      await host.stop();
    }
  });
});
