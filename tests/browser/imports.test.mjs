// Browser tests of file imports: Chromium against the real back end over the
// loopback host. Files are read by the back end from tests/fixtures/imports;
// the native open dialog (absent in a browser) is answered at the page's
// command transport, and a desktop drop is delivered as the window's drop
// event; everything else goes through the real commands.
//
//   node --test tests/browser/imports.test.mjs   (see tests/browser/run.sh)
//
// VANTREL_SCREENSHOT_DIR, when set, receives a picture of every step.

import { copyFileSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import {
  chromiumOnly, inWindow, ipc, missing, must, repo, screenshot, signedInPage, startHost, startSuite, targetName,
} from "./harness.mjs";
import { seedRealisticBusiness } from "./realistic_business.mjs";

const fixtures = join(repo, "tests", "fixtures", "imports");
const ledgerMapping = {
  Date: "date", Client: "customer", Service: "service", Category: "category", Amount: "amount", Status: "payment_status",
};

let suite;
let scratch;

/** A copy of a fixture under a name of the test's choosing. */
function fixtureAs(fixture, name) {
  const path = join(scratch, name);
  copyFileSync(join(fixtures, fixture), path);
  return path;
}

/**
 * Answers the page's native dialog and records what it was asked; `answer`
 * gives the reply ({ path } or { error }) for each call in turn. Also records
 * the handler id the page registers for the window's drop event.
 */
async function stubHost(page, answers) {
  const asked = [];
  const handlers = {};
  await page.route("**/ipc/invoke", async (route) => {
    const body = JSON.parse(route.request().postData() ?? "{}");
    if (body.cmd === "plugin:dialog|open") {
      asked.push(body.args);
      const answer = answers.shift() ?? { path: null };
      if ("error" in answer) {
        await route.fulfill({ status: 500, contentType: "application/json", body: JSON.stringify({ error: answer.error }) });
      } else {
        await route.fulfill({ status: 200, contentType: "application/json", body: JSON.stringify(answer.path) });
      }
      return;
    }
    if (body.cmd === "plugin:event|listen") handlers[body.args.event] = body.args.handler;
    await route.continue();
  });
  return { asked, handlers };
}

async function openDataSources(page, host) {
  await page.goto(`${host.origin}/data-sources`);
  await page.getByRole("heading", { name: "Data Sources" }).waitFor();
  await accountingCardsSettled(page);
}

// The accounting cards sit above the upload card and change height when their status arrives:
// a click aimed at the upload card or the uploaded files before then can land on whatever moved
// under it. Each return to Data Sources asks for the status again.
async function accountingCardsSettled(page) {
  await page.getByText("CSV / Excel Upload").waitFor();
  await page.getByLabel(/^Loading (Xero|QuickBooks) status$/).first().waitFor({ state: "detached" });
}

/**
 * Answers the page's native open dialog in turn ({ path } chooses it, { path: null } cancels) and
 * answers a function that lists what each dialog offered: { multiple, filters: [{ name, extensions }] }. The window's
 * dialog is the real one, answered through its buttons; in Chromium the dialog command is answered
 * at the page's command transport.
 */
async function answerOpenDialogs(page, answers) {
  const asked = [];
  if (inWindow) {
    page.on("filechooser", async (chooser) => {
      const { multiple, filters } = chooser.info();
      // A filter's rule reads "*.[cC][sS][vV]": any case of "csv".
      const extension = (rule) => rule.replace(/^\*\./, "").replace(/\[(.)(.)\]/g, "$1");
      asked.push({ multiple, filters: filters.map((f) => ({ name: f.name, extensions: f.rules.map(extension) })) });
      const answer = answers.shift() ?? { path: null };
      await (answer.path ? chooser.setFiles(answer.path) : chooser.cancel());
    });
    return () => asked;
  }
  const stub = await stubHost(page, answers);
  return () => stub.asked.map((a) => ({ multiple: a.options.multiple, filters: a.options.filters }));
}

const errorBanner = (page) => page.locator(".import-error");

/** Fires the page's own drop handler on the zone with a dropped entry of the given name (and path, if any). */
function domDrop(page, name, path) {
  return page.getByTestId("drop-zone").evaluate((zone, { name, path }) => {
    const file = path === undefined ? { name } : { name, path };
    const dataTransfer = { files: [file], types: ["Files"] };
    for (const type of ["dragenter", "dragover", "drop"]) {
      const event = new Event(type, { bubbles: true, cancelable: true });
      Object.defineProperty(event, "dataTransfer", { value: dataTransfer });
      zone.dispatchEvent(event);
    }
  }, { name, path });
}

/**
 * A Sydney plumbing firm's year as its bank exports it: 600 rows over 2025, dates day first,
 * credits as 1,234.50 and debits in brackets, 20 customers. The export opens and closes with
 * balance lines and lists one pending card purchase, none of them dated, and two equal payments
 * on one day each. Answers the CSV text and what a correct import makes of it.
 */
function plumbingLedger() {
  const customers = [
    "Harbour Cafe", "Bondi Dental", "Coogee Surf Club", "Newtown Bakery", "Marrickville Motors", "Glebe Vet Clinic",
    "Surry Hills Strata", "Paddington Pharmacy", "Redfern Gym", "Balmain Bistro", "Leichhardt Deli",
    "Annandale Childcare", "Erskineville Books", "Rozelle Florist", "Petersham Pizza", "Camperdown Physio",
    "Alexandria Joinery", "Zetland Apartments", "Waterloo Pub", "Enmore Theatre",
  ];
  const outgoings = [
    ["Reece Plumbing supplies", "Materials"], ["Tradelink", "Materials"], ["Ampol fuel", "Vehicle"],
    ["Van lease", "Vehicle"], ["Workshop rent Alexandria", "Premises"], ["Telstra", "Utilities"],
    ["CGU insurance", "Insurance"], ["Wages", "Wages"], ["Superannuation", "Wages"], ["ATO BAS payment", "Tax"],
  ];
  const money = (n) => n.toLocaleString("en-AU", { minimumFractionDigits: 2, maximumFractionDigits: 2 });
  const dayFirst = (d) => `${String(d.getDate()).padStart(2, "0")}/${String(d.getMonth() + 1).padStart(2, "0")}/${d.getFullYear()}`;
  const quote = (t) => (/[",]/.test(t) ? `"${t.replace(/"/g, '""')}"` : t);
  const lines = [["", "Opening balance", "", "", "18,240.00"]];
  const perMonth = Array(12).fill(0);
  let invoices = 0;
  for (let i = 0; i < 595; i++) {
    const date = new Date(2025, 0, 1 + Math.floor((i * 365) / 595));
    perMonth[date.getMonth()]++;
    const ref = 1001 + i;
    const row = i % 5 < 2
      ? [dayFirst(date), `Invoice ${ref}`, customers[invoices++ % 20], "Plumbing", money(180 + ((i * 397) % 2600) + 0.5)]
      : [dayFirst(date), `${outgoings[i % 10][0]} ref ${ref}`, "", outgoings[i % 10][1], `(${money(40 + ((i * 211) % 1900) + 0.5)})`];
    lines.push(row);
    // Two equal payments on one day: each is a transaction of its own.
    if (i === 100 || i === 400) {
      lines.push([...row]);
      perMonth[date.getMonth()]++;
    }
    if (i === 500) lines.push(["Pending", "Card purchase Bunnings", "", "Materials", "(86.40)"]);
  }
  lines.push(["", "Closing balance", "", "", "41,908.35"]);
  const text = ["Date,Description,Customer,Category,Amount", ...lines.map((l) => l.map(quote).join(","))].join("\n") + "\n";
  return { text, rows: lines.length, perMonth };
}

/**
 * Pictures of the page at 1280 and 1024 px wide, tall enough to hold the whole view (the page
 * scrolls inside its layout, so a full-page picture would stop at the window) unless a `height`
 * is given to show what the window shows, only when pictures are asked for.
 */
async function screenshotsAtBothWidths(page, name, height = 1250) {
  if (!process.env.VANTREL_SCREENSHOT_DIR) return;
  for (const width of [1280, 1024]) {
    await page.setViewportSize({ width, height });
    await page.screenshot({ path: join(process.env.VANTREL_SCREENSHOT_DIR, `${name}-${width}.png`) });
  }
  await page.setViewportSize({ width: 1280, height: 850 });
}

/** Writes a CSV of the given lines into the scratch folder and answers its path. */
function csvFile(name, lines) {
  const path = join(scratch, name);
  writeFileSync(path, lines.join("\n") + "\n");
  return path;
}

/** Imports and normalises a file through the commands; answers the import's id. */
async function importedThrough(page, path, mapping) {
  const preview = await must(page, "import_file", { filePath: path });
  await must(page, "normalize_import", { importId: preview.id, mapping });
  return preview.id;
}

/** A figure of the import views ("Rows imported") or, with `.import-tab-figure`, of the tabs ("Income"). */
const figureOf = (page, label, kind = ".import-figure") =>
  page.locator(kind, { hasText: label }).locator(".import-figure__value").textContent();

/**
 * Chooses the file in the open dialog and goes from its preview (`rows` rows imported) to the
 * mapping view with the proposed roles.
 */
async function proposedMapping(page, host, path, rows) {
  await answerOpenDialogs(page, [{ path }]);
  await openDataSources(page, host);
  await page.getByRole("button", { name: "browse" }).click();
  await page.getByRole("heading", { name: "Import Successful" }).waitFor();
  assert.equal(await figureOf(page, "Rows imported"), String(rows));
  await page.getByRole("button", { name: "Map Columns" }).click();
  await page.getByRole("heading", { name: "Map Columns" }).waitFor();
}

/** The rows a tab's table lists, each as the texts of the cells at `cells` (blanks folded), sorted. */
async function listedRows(page, tableName, cells) {
  const table = page.getByRole("table", { name: tableName });
  await table.waitFor();
  const rows = await table.locator("tbody tr").evaluateAll((trs, at) =>
    trs.map((tr) => at.map((i) => tr.cells[i].innerText.replace(/\s+/g, " ").trim())), cells);
  return rows.sort();
}

const cents = (n) => Math.round(n * 100);
const money = (n) => `$${(cents(n) / 100).toLocaleString("en-AU", { minimumFractionDigits: 2, maximumFractionDigits: 2 })}`;

describe(`imports in ${targetName}`, { skip: missing ?? false }, () => {
  before(async () => {
    suite = await startSuite();
    scratch = mkdtempSync(join(tmpdir(), "vantrel-imports-"));
  });
  after(async () => {
    await suite?.close();
    if (scratch) rmSync(scratch, { recursive: true, force: true });
  });

  it("a year of books imported through the commands gives the dashboard hand-worked figures",
    chromiumOnly("fixes the page's date with page.clock"), async () => {
    await suite.hook("reset", {});
    const host = await startHost();
    const { page, context } = await signedInPage(suite, host);
    try {
      const preview = await must(page, "import_file", { filePath: join(fixtures, "ledger_2024.csv") });
      await must(page, "detect_columns", { importId: preview.id });
      const result = await must(page, "normalize_import", { importId: preview.id, mapping: ledgerMapping });
      assert.deepEqual([result.transactions_created, result.customers_created], [39, 2]);
      await must(page, "save_setting", {
        key: "dashboard_pinned_metrics", value: '["revenue","expenses","ytd_revenue","ytd_expenses"]',
      });

      // Seen from 25 September 2024. September: Acme 1,200 and Birch 800 in, rent 500 and Birch's
      // 200 refund out. August: 2,000 in, 500 out. The year: 12 × 2,000 in and June's second sale
      // of 1,200 (a row of its own); 12 × 500 rent, the March refund of 1,200 and the September one
      // of 200 out.
      await page.clock.setFixedTime(new Date(2024, 8, 25, 12, 0, 0));
      await page.goto(`${host.origin}/dashboard`);
      await page.getByTestId("profit-value").waitFor();
      await page.locator(".skeleton-page").waitFor({ state: "detached" });
      const value = (id) => page.locator(`[data-metric="${id}"] .metric-card__value`).textContent();
      assert.equal(await page.getByTestId("profit-value").textContent(), "$1,300.00");
      assert.equal(await value("revenue"), "$2,000.00");
      assert.equal(await value("expenses"), "$700.00");
      assert.equal(await value("ytd_revenue"), "$25,200.00");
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

  it("browse, preview, mapping with its refusal, summary, the tabs over the created records, reopen and delete", async () => {
    await suite.hook("reset", {});
    const host = await startHost();
    const { page, context } = await signedInPage(suite, host);
    try {
      const ledger = fixtureAs("ledger_2024.csv", "Ledger 2024.csv");
      const offered = await answerOpenDialogs(page, [{ path: null }, { path: ledger }]);
      await openDataSources(page, host);
      await page.getByText("Drag and drop your files here, or").waitFor();
      await page.getByText("Supports CSV and Excel files (.csv, .xlsx, .xls) and delimited text exports (.txt)").waitFor();
      await screenshot(page, "imports-1-main");

      // The first dialog is cancelled and changes nothing; the second chooses the ledger.
      await page.getByRole("button", { name: "browse" }).click();
      await page.getByRole("button", { name: "browse" }).click();
      await page.getByRole("heading", { name: "Import Successful" }).waitFor();
      assert.equal((await must(page, "get_imports")).length, 1);
      assert.deepEqual(offered(), Array(2).fill({
        multiple: false, filters: [{ name: "Spreadsheets", extensions: ["csv", "xlsx", "xls", "txt"] }],
      }));
      await page.getByText("Ledger 2024.csv", { exact: true }).waitFor();
      const figure = (label) => page.locator(".import-figure", { hasText: label }).locator(".import-figure__value").textContent();
      assert.equal(await figure("Rows imported"), "39");
      assert.equal(await figure("Columns detected"), "6");
      assert.deepEqual(await page.locator(".import-chip").allTextContents(), Object.keys(ledgerMapping));
      await page.getByText("Sample data (first 5 rows)").waitFor();
      const sample = page.getByRole("table", { name: "Sample data" });
      assert.equal(await sample.locator("tbody tr").count(), 5);
      // The rent row has no client: its empty cell shows a dash.
      assert.deepEqual(await sample.locator("tbody tr").nth(2).locator("td").allTextContents(),
        ["2024-01-20", "—", "Rent", "Overheads", "(500.00)", "Paid"]);
      await screenshot(page, "imports-2-preview");

      await page.getByRole("button", { name: "Map Columns" }).click();
      await page.getByRole("heading", { name: "Map Columns" }).waitFor();
      await page.getByText("Assign a role to each column. We've auto-detected the most likely matches.").waitFor();
      const detections = await must(page, "detect_columns", { importId: (await must(page, "get_imports"))[0].id });
      const rows = page.getByRole("table", { name: "Column roles" }).locator("tbody tr");
      assert.equal(await rows.count(), 6);
      for (const [i, d] of detections.entries()) {
        const row = rows.nth(i);
        assert.equal(await row.locator("td").first().textContent(), d.column_name);
        assert.equal(await row.getByRole("combobox").inputValue(), d.detected_role);
        assert.equal(await row.locator(".import-confidence").textContent(), `${Math.floor(d.confidence * 100 + 0.5)}%`);
        const tone = d.confidence >= 0.8 ? "green" : d.confidence >= 0.5 ? "yellow" : "grey";
        assert.match(await row.locator(".import-confidence").getAttribute("class"), new RegExp(`--${tone}$`));
        assert.deepEqual(await row.locator(".import-chip").allTextContents(), d.sample_values.slice(0, 3));
      }
      const options = await rows.first().getByRole("combobox").locator("option").allTextContents();
      assert.deepEqual(options, ["Date", "Customer", "Service / Job", "Amount", "Category", "Payment Status", "Ignore"]);

      // Without a date or an amount nothing is sent.
      const role = (column) => page.getByRole("combobox", { name: `Role of ${column}` });
      await role("Date").selectOption("ignore");
      await role("Amount").selectOption("category");
      const mappedHeading = page.getByRole("table", { name: "Sample data" }).locator("th").first();
      assert.equal(await mappedHeading.textContent(), "DateIgnore");
      assert.equal(await page.getByRole("table", { name: "Sample data" }).locator("tbody td:first-child.import-table__greyed").count(), 5);
      await page.getByRole("button", { name: "Confirm Mapping" }).click();
      // Everything that must change is said at once: both missing roles, and Category now on two columns.
      const clash = 'Category is mapped to several columns ("Category", "Amount"). Map it to one of them and set ' +
        "the others to Ignore.";
      await errorBanner(page).getByText(`Please map a Date column and an Amount column before confirming. ${clash}`,
        { exact: true }).waitFor();
      assert.equal((await must(page, "get_imports")).length, 1);
      assert.equal((await must(page, "get_transactions", { limit: 10 })).length, 0);
      // The banner follows the mapping: it says what is still wrong, and goes once nothing is.
      await role("Date").selectOption("date");
      await errorBanner(page).getByText(`Please map an Amount column before confirming. ${clash}`, { exact: true }).waitFor();

      for (const [column, value] of Object.entries(ledgerMapping)) await role(column).selectOption(value);
      await errorBanner(page).waitFor({ state: "detached" });
      await screenshot(page, "imports-3-mapping");
      await page.getByRole("button", { name: "Confirm Mapping" }).click();
      // June's two equal sales are two transactions: every row is stored, and nothing is left out.
      await page.getByRole("heading", { name: "Data Normalized Successfully" }).waitFor();
      assert.equal(await figure("Rows not imported"), "0");
      assert.equal(await figure("Transactions created"), "39");
      assert.equal(await figure("Customer records created"), "2");
      await page.getByText("The column mapping has been saved for future uploads.", { exact: false }).waitFor();
      await screenshot(page, "imports-4-summary");

      // The created records, read back by the tabs.
      await page.getByRole("button", { name: "Back to Data Sources" }).click();
      await page.getByTestId("analyst-note").getByText(
        "Sent to Kavel with each question: 39 transactions, 2 customers and totals over 12 months. " +
          "No need to copy-paste — your analyst stays up to date automatically.",
      ).waitFor();
      await page.getByRole("tab", { name: "Transactions" }).click();
      const txTable = page.getByRole("table", { name: "Transactions" });
      await txTable.waitFor();
      const tabFigure = (label) => page.locator(".import-tab-figure", { hasText: label }).locator(".import-figure__value").textContent();
      assert.equal(await tabFigure("Total Transactions"), "39");
      assert.equal(await tabFigure("Income"), "$25,200.00");
      assert.equal(await tabFigure("Expenses"), "$7,400.00");
      assert.equal(await txTable.locator("tbody tr").count(), 39);
      await page.getByRole("button", { name: "Expense", exact: true }).click();
      await page.getByPlaceholder("Search transactions...").fill("REFUND");
      await page.getByText("No transactions match your filters.").waitFor();
      await page.getByPlaceholder("Search transactions...").fill("design");
      assert.deepEqual(await txTable.locator("tbody tr").first().locator("td").allTextContents(),
        ["15/09/2024", "Design", "Services", "Refunded", "-$200.00"]);
      assert.equal(await txTable.locator("tbody tr").count(), 1);
      await page.getByPlaceholder("Search transactions...").fill("");
      await screenshot(page, "imports-5-transactions");

      await page.getByRole("tab", { name: "Customers" }).click();
      const customers = page.getByRole("table", { name: "Customers" });
      await customers.waitFor();
      assert.equal(await tabFigure("Total Customers"), "2");
      // A customer's worth is its income, as the Income figure: the two refunds take nothing off it and add nothing.
      assert.equal(await tabFigure("Total Lifetime Value"), "$25,200.00");
      assert.equal(await tabFigure("Lifetime Value/Customer"), "$12,600.00");
      const names = await customers.locator("tbody tr").evaluateAll((trs) => trs.map((tr) => [...tr.cells].map((c) => c.innerText.replace(/\s+/g, " ").trim())));
      assert.deepEqual(names.sort(), [
        ["AP Acme Pty Ltd", "14", "05/01/2024", "05/12/2024", "$15,600.00"],
        ["B& Birch & Co", "13", "15/01/2024", "15/12/2024", "$9,600.00"],
      ]);
      await screenshot(page, "imports-6-customers");

      // The normalised import reopened from the list, then deleted with its transactions.
      await page.getByRole("tab", { name: "Connections" }).click();
      await page.getByText("Uploaded files").waitFor();
      await page.getByText("39 rows · 6 columns", { exact: false }).waitFor();
      await screenshot(page, "imports-7-uploaded");
      await page.getByRole("button", { name: "Ledger 2024.csv", exact: true }).click();
      await page.getByRole("heading", { name: "Import Complete" }).waitFor();
      await page.getByText("Normalized", { exact: true }).waitFor();
      assert.equal(await page.getByRole("button", { name: "Map Columns" }).count(), 0);
      await page.getByRole("button", { name: "Back to Data Sources" }).click();
      // The accounting cards above the list settle first, so the list stays under the pointer
      // (WebKit keeps the hover where it was when the layout moves).
      await page.getByRole("button", { name: "Connect to Xero" }).waitFor();
      await page.getByRole("button", { name: "Connect to QuickBooks" }).waitFor();
      await page.locator(".import-files__item").hover();
      await page.getByRole("button", { name: "Delete Ledger 2024.csv" }).click();
      await page.getByRole("alertdialog", { name: 'Delete "Ledger 2024.csv"?', exact: true })
        .getByRole("button", { name: "Delete", exact: true }).click();
      await page.getByText("Uploaded files").waitFor({ state: "detached" });
      await page.getByRole("tab", { name: "Transactions" }).click();
      await page.getByText("No transactions yet. Import a CSV file and map columns to populate this tab.").waitFor();
    } finally {
      await context.close();
      await host.stop();
    }
  });

  it("a bank export's year: money proposed as the amount, day-first dates, and a summary of the rows left out", async () => {
    await suite.hook("reset", {});
    const host = await startHost();
    const { page, context } = await signedInPage(suite, host);
    try {
      const ledger = plumbingLedger();
      assert.equal(ledger.rows, 600);
      const path = join(scratch, "CBA export 2025.csv");
      writeFileSync(path, ledger.text);
      await must(page, "import_file", { filePath: path });
      await openDataSources(page, host);
      await page.getByRole("button", { name: "CBA export 2025.csv", exact: true }).click();
      await page.getByRole("heading", { name: "Import Successful" }).waitFor();
      await page.getByRole("button", { name: "Map Columns" }).click();
      await page.getByRole("heading", { name: "Map Columns" }).waitFor();

      // Money is proposed as the amount, at the header's confidence.
      const roles = page.getByRole("table", { name: "Column roles" });
      assert.equal(await roles.locator("tbody tr").nth(4).locator("td").first().textContent(), "Amount");
      assert.equal(await roles.locator("tbody tr").nth(4).locator(".import-confidence").textContent(), "90%");
      const sample = page.getByRole("table", { name: "Sample data" });
      const headings = sample.locator("thead th");
      assert.equal(await headings.nth(0).textContent(), "DateDate");
      assert.equal(await headings.nth(4).textContent(), "AmountAmount");
      // Each date as it will be stored, in the short form every screen writes (the file's own text
      // beneath only where it differs); the balance line has none.
      const dateCell = (r) => sample.locator("tbody tr").nth(r).locator("td").first();
      assert.equal(await dateCell(0).textContent(), "Not a date");
      assert.equal(await dateCell(1).textContent(), "01/01/2025");
      assert.equal(await dateCell(2).textContent(), "01/01/2025");
      assert.equal(await dateCell(3).textContent(), "02/01/2025");
      await page.getByText("Rows whose Date cell holds no date are not imported.").waitFor();
      await screenshotsAtBothWidths(page, "imports-ledger-mapping");

      await page.getByRole("button", { name: "Confirm Mapping" }).click();
      await page.getByRole("heading", { name: "Data Normalized — Some Rows Not Imported" }).waitFor();
      const figure = (label) => page.locator(".import-figure", { hasText: label }).locator(".import-figure__value").textContent();
      assert.equal(await figure("Transactions created"), "597");
      assert.equal(await figure("Customer records created"), "20");
      assert.equal(await figure("Rows not imported"), "3");
      // The rows left out are shown as the owner would find them, and the advice fits balance lines.
      await page.getByText("3 rows were not imported because the Date column holds no date there (for example " +
        "“Opening balance · 18,240.00”, “Pending · Card purchase Bunnings · Materials · (86.40)”, “Closing balance · " +
        "41,908.35”). That is right for totals, balances and notes. If some are transactions, check which column is " +
        "mapped to Date, or add their dates in the file and import it again.", { exact: true }).waitFor();
      assert.equal(await page.getByText("Data Normalized Successfully").count(), 0);
      await screenshotsAtBothWidths(page, "imports-ledger-summary");

      // Stored as written: every date a date, each in the month the file gives it.
      const stored = await must(page, "get_transactions", { limit: 1000 });
      assert.equal(stored.length, 597);
      assert.ok(stored.every((t) => /^2025-\d{2}-\d{2}$/.test(t.date)), "every stored date is a date");
      const months = Array(12).fill(0);
      for (const t of stored) months[Number(t.date.slice(5, 7)) - 1]++;
      assert.deepEqual(months, ledger.perMonth);
      assert.equal(stored.filter((t) => t.type === "expense").length, 357);
    } finally {
      await context.close();
      await host.stop();
    }
  });

  it("a workbook's summary names the sheet imported, the sheets of rows left behind and how its dates were read", async () => {
    await suite.hook("reset", {});
    const host = await startHost();
    const { page, context } = await signedInPage(suite, host);
    try {
      const path = fixtureAs("cafe_workbook.xlsx", "Cafe March 2026.xlsx");
      const preview = await must(page, "import_file", { filePath: path });
      assert.equal(preview.sheet, "Takings");
      assert.equal(preview.other_sheets_with_rows, 1);
      await openDataSources(page, host);
      await page.getByRole("button", { name: "Cafe March 2026.xlsx", exact: true }).click();
      await page.getByRole("heading", { name: "Import Successful" }).waitFor();
      await page.getByRole("button", { name: "Map Columns" }).click();
      await page.getByRole("heading", { name: "Map Columns" }).waitFor();
      await page.getByRole("button", { name: "Confirm Mapping" }).click();
      // What was read is said beside a success, not as a reason for a warning.
      await page.getByRole("heading", { name: "Data Normalized Successfully" }).waitFor();
      await page.getByText("Imported from the sheet \"Takings\", the workbook's first. 1 more sheet holds rows, which " +
        "were not imported: to import them, save that sheet as a file of its own (or move it to the front of the " +
        "workbook) and import it.", { exact: true }).waitFor();
      await page.getByText("No date in \"Date\" has a day or month above 12, so their order in the file decided how " +
        "they were read: day first (02/03/2026 is 2 March 2026). If the file writes the month first, write its dates " +
        "as year, month, day (02/03/2026 as 2026-02-03) and import it again.", { exact: true }).waitFor();
      await screenshotsAtBothWidths(page, "imports-workbook-sheets-summary", 850);
      const stored = await must(page, "get_transactions", { limit: 100 });
      assert.deepEqual(stored.map((t) => t.date).sort(),
        ["2026-03-02", "2026-03-03", "2026-03-04", "2026-03-05", "2026-03-06", "2026-03-09"]);
    } finally {
      await context.close();
      await host.stop();
    }
  });

  it("file type refusals, drops with and without a path, picker and import failures, the busy zone",
    chromiumOnly("fails the picker and holds the import with page.route"), async () => {
    await suite.hook("reset", {});
    const host = await startHost();
    const { page, context } = await signedInPage(suite, host);
    try {
      const { handlers } = await stubHost(page, [{ error: "no display" }]);
      await openDataSources(page, host);
      const banner = errorBanner(page);

      for (const [name, text] of [
        ["Report", "Unsupported file type: .report. Use CSV or Excel files."],
        ["notes.", "Unsupported file type: .???. Use CSV or Excel files."],
        ["scan.PDF", "Unsupported file type: .pdf. Use CSV or Excel files."],
        ["ledger.csv", "Drag and drop needs the file's location on disk, which only the desktop app can read. Please use the Browse button instead."],
      ]) {
        await domDrop(page, name);
        assert.equal(await banner.textContent(), text, name);
      }
      await screenshot(page, "imports-8-refusal");
      await banner.getByRole("button", { name: "Dismiss error" }).click();
      await banner.waitFor({ state: "detached" });
      assert.equal((await must(page, "get_imports")).length, 0);

      await page.getByRole("button", { name: "browse" }).click();
      await banner.getByText("Failed to open file picker: no display").waitFor();

      // The back end's own refusal reaches the banner as its text.
      await domDrop(page, "bad.xlsx", join(fixtures, "not_a_workbook.xlsx"));
      const refusal = await must(page, "import_file", { filePath: join(fixtures, "not_a_workbook.xlsx") }).catch((e) => e.message);
      await page.waitForFunction((t) => document.querySelector("[role=alert]")?.textContent === t, refusal.replace(/^import_file: /, ""));

      // A drop from the desktop window: the window's event carries the path; the point decides.
      const handler = handlers["window-file-dropped"];
      assert.ok(handler, "the page listens for the window's drops");
      const sales = join(fixtures, "Sales.CSV");
      const zone = await page.getByTestId("drop-zone").boundingBox();
      const deliver = (x, y) => page.evaluate(({ handler, payload }) => {
        window.__VANTREL_IPC__.runCallback(handler, { event: "window-file-dropped", id: 1, payload });
      }, { handler, payload: { path: sales, x: Math.round(x), y: Math.round(y) } });
      await deliver(zone.x + zone.width / 2, zone.y - 60);  // above the zone: not a drop on it

      // Held at the transport until the busy zone has been seen.
      let release;
      const held = new Promise((r) => (release = r));
      await page.route("**/ipc/invoke", async (route) => {
        if (JSON.parse(route.request().postData() ?? "{}").cmd === "import_file") await held;
        await route.fallback();
      });
      await deliver(zone.x + zone.width / 2, zone.y + zone.height / 2);
      await page.getByRole("status").getByText("Importing file...").waitFor();
      await screenshot(page, "imports-9-busy");
      release();
      await page.getByRole("heading", { name: "Import Successful" }).waitFor();
      await page.getByText("Sales.CSV", { exact: true }).waitFor();
      assert.equal(await banner.count(), 0, "a started import clears the banner");
      assert.deepEqual((await must(page, "get_imports")).map((i) => i.filename), ["Sales.CSV"], "only the drop on the zone imports");
    } finally {
      await context.close();
      await host.stop();
    }
  });

  it("Clear All Data asks for the typed word, then empties imports, transactions and customers", async () => {
    await suite.hook("reset", {});
    const host = await startHost();
    const { page, context } = await signedInPage(suite, host);
    try {
      const preview = await must(page, "import_file", { filePath: join(fixtures, "ledger_2024.csv") });
      await must(page, "normalize_import", { importId: preview.id, mapping: ledgerMapping });
      await openDataSources(page, host);
      await page.getByText("Uploaded files").waitFor();

      await page.getByRole("button", { name: "Clear All Data" }).click();
      const dialog = page.getByRole("dialog", { name: "Clear All Data" });
      await dialog.getByText("This will permanently delete all imports, transactions, and customers from the database.").waitFor();
      await dialog.getByText("This action cannot be undone.").waitFor();
      assert.equal(await dialog.locator("code").textContent(), "delete");
      const field = dialog.getByPlaceholder("delete");
      assert.ok(await field.evaluate((el) => el === document.activeElement), "the field takes the focus");
      const go = dialog.getByRole("button", { name: "Delete Everything" });
      for (const [typed, enabled] of [["", false], [" delete", false], ["delet", false], ["DELETE", true], ["Delete", true]]) {
        await field.fill(typed);
        assert.equal(await go.isEnabled(), enabled, JSON.stringify(typed));
      }
      await screenshot(page, "imports-10-clear-dialog");
      await dialog.getByRole("button", { name: "Cancel" }).click();
      await dialog.waitFor({ state: "detached" });
      assert.equal((await must(page, "get_transactions", { limit: 100 })).length, 39);

      await page.getByRole("button", { name: "Clear All Data" }).click();
      assert.equal(await field.inputValue(), "", "cancel emptied the typed word");
      await field.fill("delete");
      await go.click();
      await dialog.waitFor({ state: "detached" });
      await page.getByText("Uploaded files").waitFor({ state: "detached" });
      await page.getByTestId("analyst-note").waitFor({ state: "detached" });
      assert.deepEqual(await must(page, "get_imports"), []);
      assert.deepEqual(await must(page, "get_transactions", { limit: 100 }), []);
      assert.deepEqual(await must(page, "get_customers"), []);
    } finally {
      await context.close();
      await host.stop();
    }
  });

  it("an upload is deleted only after its question, which counts what goes with it; every count follows", async () => {
    await suite.hook("reset", {});
    const host = await startHost();
    const { page, context } = await signedInPage(suite, host);
    try {
      const mapping = { Date: "date", Description: "service", Customer: "customer", Amount: "amount" };
      const march = csvFile("Westpac March.csv", [
        "Date,Description,Customer,Amount",
        ...Array.from({ length: 12 }, (_, i) => `${String(i + 1).padStart(2, "0")}/03/2026,Job ${i + 1},Harbour Cafe,${100 + i}.00`),
      ]);
      const sales = csvFile("Square sales.csv", [
        "Date,Description,Customer,Amount",
        ...Array.from({ length: 5 }, (_, i) => `2026-04-0${i + 1},Sale ${i + 1},Bondi Dental,${50 + i}.00`),
      ]);
      await importedThrough(page, march, mapping);
      await importedThrough(page, sales, mapping);
      const note = page.getByTestId("analyst-note");
      // As the chat's header says it, in a sentence: March and April 2026 span one month, as April alone does.
      const noteText = (transactions) => `Sent to Kavel with each question: ${transactions} transactions, 2 customers ` +
        "and totals over 1 month. No need to copy-paste — your analyst stays up to date automatically.";

      await openDataSources(page, host);
      await note.getByText(noteText(17)).waitFor();
      // The analyst's header reads the same counts, reached inside the page (no reload).
      await page.getByRole("link", { name: "Kavel" }).click();
      const counts = page.locator(".chat__counts");
      await counts.getByText("17 transactions | 2 customers", { exact: false }).waitFor();
      await page.getByRole("link", { name: "Connect Data" }).click();
      await page.getByText("Uploaded files").waitFor();
      await page.getByRole("button", { name: "Connect to Xero" }).waitFor();
      await page.getByRole("button", { name: "Connect to QuickBooks" }).waitFor();

      const line = page.locator(".import-files__item", { hasText: "Westpac March.csv" });
      const question = page.getByRole("alertdialog", { name: 'Delete "Westpac March.csv"?', exact: true });
      await line.hover();
      await page.getByRole("button", { name: "Delete Westpac March.csv" }).click();
      await question.getByText("The file and the 12 transactions imported from it will be deleted. " +
        "Customers added from it are kept. This cannot be undone.").waitFor();
      await screenshotsAtBothWidths(page, "imports-delete-question");
      // Cancel keeps the file and its transactions.
      await question.getByRole("button", { name: "Cancel" }).click();
      await question.waitFor({ state: "detached" });
      assert.equal(await page.locator(".import-files__item").count(), 2);
      assert.equal((await must(page, "get_transactions", { limit: 100 })).length, 17);

      await line.hover();
      await page.getByRole("button", { name: "Delete Westpac March.csv" }).click();
      await question.getByRole("button", { name: "Delete", exact: true }).click();
      await line.waitFor({ state: "detached" });
      assert.deepEqual((await must(page, "get_imports")).map((i) => i.filename), ["Square sales.csv"]);
      await note.getByText(noteText(5)).waitFor();
      await page.getByRole("tab", { name: "Transactions" }).click();
      const tabFigure = (label) => page.locator(".import-tab-figure", { hasText: label }).locator(".import-figure__value").textContent();
      await page.getByRole("table", { name: "Transactions" }).waitFor();
      assert.equal(await tabFigure("Total Transactions"), "5");
      await page.getByRole("link", { name: "Kavel" }).click();
      await counts.getByText("5 transactions | 2 customers", { exact: false }).waitFor();

      // A file never normalised has nothing with it, and the question says so.
      await must(page, "import_file", { filePath: march });
      await openDataSources(page, host);
      await page.locator(".import-files__item", { hasText: "Westpac March.csv" }).hover();
      await page.getByRole("button", { name: "Delete Westpac March.csv" }).click();
      await question.getByText("The file will be deleted. No transactions were imported from it.", { exact: false }).waitFor();
      await question.getByRole("button", { name: "Cancel" }).click();

      // Clearing everything: the note goes and the analyst's header has nothing to count.
      await page.getByRole("button", { name: "Clear All Data" }).click();
      const clear = page.getByRole("dialog", { name: "Clear All Data" });
      await clear.getByPlaceholder("delete").fill("delete");
      await clear.getByRole("button", { name: "Delete Everything" }).click();
      await note.waitFor({ state: "detached" });
      await page.getByRole("link", { name: "Kavel" }).click();
      // With nothing stored the analyst says so, and its header has no line of what is sent.
      await page.getByText("I don't have any of your business data yet.", { exact: false }).waitFor();
      assert.equal(await counts.count(), 0);
    } finally {
      await context.close();
      await host.stop();
    }
  });

  it("the Transactions tab's figures cover every transaction; the list stops at the newest 500 and says so", async () => {
    await suite.hook("reset", {});
    const host = await startHost();
    const { page, context } = await signedInPage(suite, host);
    try {
      await seedRealisticBusiness(host.invoke, { today: new Date() });
      const stored = await must(page, "get_transactions", { limit: 2147483647 });
      assert.ok(stored.length > 500, `the business has ${stored.length} transactions`);
      const total = (type) => stored.filter((t) => t.type === type).reduce((sum, t) => sum + cents(t.amount), 0) / 100;

      await openDataSources(page, host);
      await page.getByRole("tab", { name: "Transactions" }).click();
      const table = page.getByRole("table", { name: "Transactions" });
      await table.waitFor();
      const tabFigure = (label) => page.locator(".import-tab-figure", { hasText: label }).locator(".import-figure__value").textContent();
      assert.equal(await tabFigure("Total Transactions"), stored.length.toLocaleString("en-AU"));
      assert.equal(await tabFigure("Income"), money(total("income")));
      assert.equal(await tabFigure("Expenses"), money(total("expense")));
      assert.equal(await table.locator("tbody tr").count(), 500);
      const limit = page.getByTestId("list-limit");
      assert.equal(await limit.textContent(), `Showing the newest 500 of ${stored.length.toLocaleString("en-AU")}`);
      // The newest first: the list's first date is the latest stored.
      assert.equal(await table.locator("tbody tr").first().locator("td").first().textContent(), stored[0].date.split("-").reverse().join("/"));
      await screenshotsAtBothWidths(page, "imports-transactions-over-500");

      // A filter counts what it matches; under 500 the whole match is listed and nothing is said.
      const expenses = stored.filter((t) => t.type === "expense").length;
      await page.getByRole("button", { name: "Expense", exact: true }).click();
      if (expenses > 500) {
        await limit.getByText(`Showing the newest 500 of ${expenses.toLocaleString("en-AU")}`).waitFor();
      } else {
        await limit.waitFor({ state: "detached" });
        assert.equal(await table.locator("tbody tr").count(), expenses);
      }
    } finally {
      await context.close();
      await host.stop();
    }
  });

  it("the mapping step shows which columns each role reads, a role on two columns is fixed there, and the summary says which rows were left out", async () => {
    await suite.hook("reset", {});
    const host = await startHost();
    const { page, context } = await signedInPage(suite, host);
    try {
      const path = csvFile("NAB transactions.csv", [
        "Date,Description,Debit Amount,Credit Amount,Balance",
        "03/03/2026,EFTPOS Bunnings Alexandria,86.40,,18153.60",
        "04/03/2026,Payment from Harbour Cafe,,1200.00,19353.60",
        "05/03/2026,Telstra direct debit,-95.00,,19258.60",
        "06/03/2026,Transfer from Bondi Dental,,880.50,20139.10",
        "09/03/2026,Ampol fuel,72.15,,20066.95",
        // Not yet cleared: no date. Both amounts filled: which one is meant is unclear. Neither: no amount.
        "Pending,Card purchase Officeworks,45.00,,",
        "10/03/2026,Reversal Telstra,95.00,95.00,20066.95",
        "11/03/2026,Statement fee waived,,,20066.95",
      ]);
      const imported = await must(page, "import_file", { filePath: path });
      await openDataSources(page, host);
      await page.getByRole("button", { name: "NAB transactions.csv", exact: true }).click();
      await page.getByRole("button", { name: "Map Columns" }).click();
      await page.getByRole("heading", { name: "Map Columns" }).waitFor();

      // The proposals: the debit and credit pair is the amount, the running balance is not.
      const role = (column) => page.getByRole("combobox", { name: `Role of ${column}` });
      assert.equal(await role("Debit Amount").inputValue(), "amount");
      assert.equal(await role("Credit Amount").inputValue(), "amount");
      assert.equal(await role("Balance").inputValue(), "ignore");
      const roles = page.getByRole("list", { name: "Roles and their columns" });
      const items = () => roles.locator("li").allInnerTexts();
      assert.deepEqual((await items()).map((t) => t.replace(/\s+/g, " ").trim()), [
        "Date Date", "Service / Job Description", "Amount Debit Amount (money out), Credit Amount (money in)",
      ]);
      await screenshotsAtBothWidths(page, "imports-debit-credit-mapping");

      // The balance mapped as a third amount: said at once, and Confirm Mapping refuses with that text.
      const problem = 'Amount is mapped to several columns ("Debit Amount", "Credit Amount", "Balance"). Only a ' +
        "bank's money out and money in columns (such as Debit and Credit) may both be Amount: map the column that " +
        "holds the amounts, or that pair, and set the others to Ignore.";
      await role("Balance").selectOption("amount");
      await roles.getByText(problem).waitFor();
      assert.equal(await role("Balance").getAttribute("aria-invalid"), "true");
      await screenshotsAtBothWidths(page, "imports-debit-credit-clash");
      await page.getByRole("button", { name: "Confirm Mapping" }).click();
      await errorBanner(page).getByText(problem).waitFor();
      await screenshotsAtBothWidths(page, "imports-debit-credit-refused");
      assert.equal((await must(page, "get_transactions", { limit: 10 })).length, 0);
      // The command refuses the mapping the page would not send with the same words.
      const mapping = {
        Date: "date", Description: "service", "Debit Amount": "amount", "Credit Amount": "amount", Balance: "amount",
      };
      assert.equal((await ipc(page, "normalize_import", { importId: imported.id, mapping })).error, problem);

      // Amount on two columns that are no pair is refused alike.
      const noPair = 'Amount is mapped to several columns ("Credit Amount", "Balance"). Only a bank\'s money out and ' +
        "money in columns (such as Debit and Credit) may both be Amount: map the column that holds the amounts, or " +
        "that pair, and set the others to Ignore.";
      await role("Debit Amount").selectOption("ignore");
      await errorBanner(page).getByText(noPair, { exact: true }).waitFor();
      await page.getByRole("button", { name: "Confirm Mapping" }).click();
      await errorBanner(page).getByText(noPair, { exact: true }).waitFor();
      await screenshotsAtBothWidths(page, "imports-amount-no-pair-refused");
      assert.equal((await ipc(page, "normalize_import", {
        importId: imported.id, mapping: { ...mapping, "Debit Amount": "ignore" },
      })).error, noPair);
      await role("Debit Amount").selectOption("amount");
      await errorBanner(page).getByText(problem, { exact: true }).waitFor();

      await role("Balance").selectOption("ignore");
      await roles.getByText(problem).waitFor({ state: "detached" });
      // Mended: the refusal leaves the banner too.
      await errorBanner(page).waitFor({ state: "detached" });
      await screenshotsAtBothWidths(page, "imports-debit-credit-mended");
      await page.getByRole("button", { name: "Confirm Mapping" }).click();

      // The summary counts every row left out and says why.
      await page.getByRole("heading", { name: "Data Normalized — Some Rows Not Imported" }).waitFor();
      const figure = (label) => page.locator(".import-figure", { hasText: label }).locator(".import-figure__value").textContent();
      assert.equal(await figure("Transactions created"), "5");
      assert.equal(await figure("Rows not imported"), "3");
      assert.deepEqual(await page.locator(".import-summary__notes li").allTextContents(), [
        "1 row was not imported because the Date column holds no date there (for example “Pending · Card purchase " +
          "Officeworks · 45.00”). That is right for totals, balances and notes. If it is a transaction, check which " +
          "column is mapped to Date, or add its date in the file and import it again.",
        "1 row was not imported because the columns mapped as Amount (\"Debit Amount\", \"Credit Amount\") hold no " +
          "amount on it (for example “11/03/2026 · Statement fee waived · 20066.95”). That is right for headings, " +
          "totals and notes. If it is a transaction, check that the columns mapped as Amount (\"Debit Amount\", " +
          "\"Credit Amount\") are the ones holding the amounts, or fill in its amount in the file and import it again.",
        "1 row was not imported because more than one of its Amount columns is filled in, so its amount is unclear " +
          "(for example “10/03/2026 · Reversal Telstra · 95.00 · 95.00 · 20066.95”). That is right for a totals row " +
          "that fills both columns. If it is a transaction, keep one amount on it in the file and import it again.",
      ]);
      assert.equal(await page.getByText("Data Normalized Successfully").count(), 0);
      await screenshotsAtBothWidths(page, "imports-summary-rows-left-out");
      const stored = await must(page, "get_transactions", { limit: 100 });
      // Money out is an expense whatever its sign; money in as the cell says.
      assert.deepEqual(stored.map((t) => [t.date, t.type, t.amount]).sort(), [
        ["2026-03-03", "expense", 86.4], ["2026-03-04", "income", 1200], ["2026-03-05", "expense", 95],
        ["2026-03-06", "income", 880.5], ["2026-03-09", "expense", 72.15],
      ]);
    } finally {
      await context.close();
      await host.stop();
    }
  });

  it("a Confirm Mapping the back end rejects keeps its banner through changes of role until dismissed", async () => {
    await suite.hook("reset", {});
    const host = await startHost();
    const { page, context } = await signedInPage(suite, host);
    try {
      const path = csvFile("Cafe sales.csv", [
        "Date,Narrative,Amount",
        "03/03/2026,Coffee beans,45.00",
        "04/03/2026,Milk delivery,12.50",
      ]);
      await must(page, "import_file", { filePath: path });
      await openDataSources(page, host);
      await page.getByRole("button", { name: "Cafe sales.csv", exact: true }).click();
      await page.getByRole("button", { name: "Map Columns" }).click();
      await page.getByRole("heading", { name: "Map Columns" }).waitFor();
      const role = (column) => page.getByRole("combobox", { name: `Role of ${column}` });

      // The words mapped as the Date: the mapping's own rules pass, the rows hold no date there.
      await role("Date").selectOption("ignore");
      await role("Narrative").selectOption("date");
      await page.getByRole("button", { name: "Confirm Mapping" }).click();
      const banner = errorBanner(page);
      await banner.getByText("None of the rows has a date in the column mapped as Date", { exact: false }).waitFor();
      const said = await banner.textContent();
      await screenshotsAtBothWidths(page, "imports-confirm-rejected");

      // A change of role leaves it standing; Dismiss takes it away.
      await role("Date").selectOption("service");
      assert.equal(await banner.textContent(), said);
      await banner.getByRole("button", { name: "Dismiss error" }).click();
      await banner.waitFor({ state: "detached" });
      assert.equal((await must(page, "get_transactions", { limit: 10 })).length, 0);
    } finally {
      await context.close();
      await host.stop();
    }
  });

  it("a refused Confirm Mapping is said where the owner is looking: its banner is scrolled into view and focused, each time", async () => {
    await suite.hook("reset", {});
    const host = await startHost();
    const { page, context } = await signedInPage(suite, host);
    try {
      await seedRealisticBusiness(host.invoke, { today: new Date() });
      // A wide export: its column table and sample rows push Confirm Mapping far below the banner.
      const imported = await must(page, "import_file", { filePath: fixtureAs("business/receipts_by_allocation.csv", "Receipts April.csv") });
      await openDataSources(page, host);
      await page.getByRole("button", { name: "Receipts April.csv", exact: true }).click();
      await page.getByRole("button", { name: "Map Columns" }).click();
      await page.getByRole("heading", { name: "Map Columns" }).waitFor();
      const role = (column) => page.getByRole("combobox", { name: `Role of ${column}` });
      const confirm = page.getByRole("button", { name: "Confirm Mapping" });
      const banner = errorBanner(page);
      // Seen: inside the window and not under anything else (the page scrolls inside its layout).
      const seen = (locator) => locator.evaluate((el) => {
        const r = el.getBoundingClientRect();
        const hit = document.elementFromPoint(r.left + r.width / 2, r.top + Math.min(r.height / 2, 12));
        return r.top >= 0 && r.bottom <= window.innerHeight && hit !== null && el.contains(hit);
      });
      const bannerFocused = () => page.waitForFunction(() => document.activeElement?.classList.contains("import-error") === true);
      /** Confirm Mapping pressed from where it stands, the banner's place out of sight. */
      const pressConfirm = async () => {
        await confirm.scrollIntoViewIfNeeded();
        assert.equal(await seen(page.getByRole("heading", { name: "Map Columns" })), false);
        await confirm.focus();
        await confirm.click();
      };

      // The page's own refusal: no Date.
      await role("Date").selectOption("ignore");
      await pressConfirm();
      await bannerFocused();
      assert.match(await banner.textContent(), /^Please map a Date column before confirming\./);
      assert.equal(await seen(banner), true);
      await screenshotsAtBothWidths(page, "imports-refused-in-view", 850);

      // The same words again: brought back into view all the same.
      await pressConfirm();
      await bannerFocused();
      assert.equal(await seen(banner), true);

      // The back end's rejection: the words mapped as the Date hold no date.
      // Mapped, the Date no longer lacks: the page's refusal goes with it.
      await role("Memo").selectOption("date");
      await banner.waitFor({ state: "detached" });
      await pressConfirm();
      await banner.getByText("None of the rows has a date in the column mapped as Date", { exact: false }).waitFor();
      await bannerFocused();
      assert.equal(await seen(banner), true);
      await screenshotsAtBothWidths(page, "imports-rejected-in-view", 850);
      assert.equal((await must(page, "get_transactions", { limit: 1000000 })).filter((t) => t.import_id === imported.id).length, 0);
      assert.equal((await must(page, "get_import_preview", { importId: imported.id })).normalized, false);
    } finally {
      await context.close();
      await host.stop();
    }
  });

  it("a bank export with a narrative column, accepted as proposed: every description on the Transactions tab, and no customer", async () => {
    await suite.hook("reset", {});
    const host = await startHost();
    const { page, context } = await signedInPage(suite, host);
    try {
      // As a bank exports a business account: the narrative names who was paid or paid in, which
      // makes no customer of them.
      const rows = [
        ["01/04/2026", "EFTPOS BUNNINGS 4821 ALEXANDRIA", "86.40", "", "18153.60"],
        ["02/04/2026", "PAYMENT FROM HARBOUR CAFE INV 1001", "", "1200.00", "19353.60"],
        ["03/04/2026", "TELSTRA DIRECT DEBIT 99812", "95.00", "", "19258.60"],
        ["06/04/2026", "TRANSFER FROM BONDI DENTAL", "", "880.50", "20139.10"],
        ["07/04/2026", "AMPOL FUEL MARRICKVILLE", "72.15", "", "20066.95"],
        ["08/04/2026", "ATO BAS PAYMENT", "1450.00", "", "18616.95"],
        ["09/04/2026", "MONTHLY ACCOUNT FEE", "12.00", "", "18604.95"],
      ];
      const path = csvFile("NAB April.csv", ["Date,Narrative,Debit Amount,Credit Amount,Balance", ...rows.map((r) => r.join(","))]);
      await answerOpenDialogs(page, [{ path }]);
      await openDataSources(page, host);
      await page.getByRole("button", { name: "browse" }).click();
      await page.getByRole("heading", { name: "Import Successful" }).waitFor();

      // The proposals, accepted as they come.
      await page.getByRole("button", { name: "Map Columns" }).click();
      await page.getByRole("heading", { name: "Map Columns" }).waitFor();
      await screenshotsAtBothWidths(page, "imports-narrative-mapping");
      await page.getByRole("button", { name: "Confirm Mapping" }).click();
      await page.getByRole("heading", { name: "Data Normalized Successfully" }).waitFor();
      const figure = (label) => page.locator(".import-figure", { hasText: label }).locator(".import-figure__value").textContent();
      assert.equal(await figure("Transactions created"), String(rows.length));
      assert.equal(await figure("Customer records created"), "0");
      assert.equal(await figure("Rows not imported"), "0");

      // Each narrative is its transaction's description, so a merchant can be found by name.
      await page.getByRole("button", { name: "Back to Data Sources" }).click();
      await page.getByRole("tab", { name: "Transactions" }).click();
      const table = page.getByRole("table", { name: "Transactions" });
      await table.waitFor();
      const listed = await table.locator("tbody tr").evaluateAll((trs) => trs.map((tr) => tr.cells[1].textContent));
      assert.deepEqual(listed.sort(), rows.map((r) => r[1]).sort());
      await page.getByPlaceholder("Search transactions...").fill("bunnings");
      assert.deepEqual(await table.locator("tbody tr").first().locator("td").allTextContents(),
        ["01/04/2026", "EFTPOS BUNNINGS 4821 ALEXANDRIA", "—", "—", "-$86.40"]);
      assert.equal(await table.locator("tbody tr").count(), 1);
      await screenshotsAtBothWidths(page, "imports-narrative-transactions");

      await page.getByRole("tab", { name: "Customers" }).click();
      await page.getByText("No customers yet. Import a CSV file and map a Customer column to populate this tab.").waitFor();
      assert.deepEqual(await must(page, "get_customers"), []);
    } finally {
      await context.close();
      await host.stop();
    }
  });

  it("an online shop's orders accepted as proposed: buyers as customers, item names as descriptions, order totals as income, an order refunded in full left out; the same columns again are remembered", async () => {
    await suite.hook("reset", {});
    const host = await startHost();
    const { page, context } = await signedInPage(suite, host);
    try {
      // A shop's export, a line per item sold: the second line of an order has no total of its own.
      const path = fixtureAs("business/shop_orders_lineitems.csv", "orders_export.csv");
      await answerOpenDialogs(page, [{ path }, { path }]);
      await openDataSources(page, host);
      await page.getByRole("button", { name: "browse" }).click();
      await page.getByRole("heading", { name: "Import Successful" }).waitFor();

      await page.getByRole("button", { name: "Map Columns" }).click();
      await page.getByRole("heading", { name: "Map Columns" }).waitFor();
      const role = (column) => page.getByLabel(`Role of ${column}`).inputValue();
      assert.deepEqual(
        await Promise.all(["Created at", "Total", "Billing Name", "Lineitem name", "Financial Status", "Subtotal",
          "Lineitem requires shipping", "Billing Province", "Paid at"].map(role)),
        ["date", "amount", "customer", "service", "payment_status", "ignore", "ignore", "ignore", "ignore"]);
      await screenshotsAtBothWidths(page, "imports-shop-orders-mapping");
      await page.getByRole("button", { name: "Confirm Mapping" }).click();
      // The second line of an order, without a total of its own, is left out, and so is the order
      // refunded in full: no money stayed.
      await page.getByRole("heading", { name: "Data Normalized — Some Rows Not Imported" }).waitFor();
      const figure = (label) => page.locator(".import-figure", { hasText: label }).locator(".import-figure__value").textContent();
      assert.equal(await figure("Transactions created"), "3");
      assert.equal(await figure("Customer records created"), "2");
      assert.equal(await figure("Rows not imported"), "2");
      await page.getByText("1 row was not imported because its sale was refunded in full: the column mapped as " +
        "Payment Status (\"Financial Status\") says refunded, or the refund in \"Refunded Amount\" is the whole amount " +
        "(for example “refunded · 31.95 · 2026-04-13 08:05:19 +1000 · Beeswax Wraps · 31.95 · …”). The money went " +
        "back, so there is nothing to store.", { exact: true }).waitFor();
      await screenshotsAtBothWidths(page, "imports-shop-orders-summary");

      await page.getByRole("button", { name: "Back to Data Sources" }).click();
      await page.getByRole("tab", { name: "Transactions" }).click();
      const table = page.getByRole("table", { name: "Transactions" });
      await table.waitFor();
      const listed = await table.locator("tbody tr").evaluateAll((trs) =>
        trs.map((tr) => [tr.cells[1].textContent, tr.cells[4].textContent]));
      assert.deepEqual(listed.sort(), [["Linen Apron", "$54.95"], ["Linen Apron", "$90.00"], ["Tea Towel Set", "$61.95"]]);
      await screenshotsAtBothWidths(page, "imports-shop-orders-transactions");

      await page.getByRole("tab", { name: "Customers" }).click();
      const customers = page.getByRole("table", { name: "Customers" });
      await customers.waitFor();
      const names = await customers.locator("tbody tr").evaluateAll((trs) =>
        trs.map((tr) => [tr.cells[0].innerText.replace(/\s+/g, " ").trim(), tr.cells[4].textContent]));
      assert.deepEqual(names.sort(), [["JC Jo Citizen", "$144.95"], ["SL Sam Lee", "$61.95"]]);

      // The same export again: every role is the one confirmed, and says it is remembered.
      await page.getByRole("tab", { name: "Connections" }).click();
      await page.getByRole("button", { name: "browse" }).click();
      await page.getByRole("heading", { name: "Import Successful" }).waitFor();
      await page.getByRole("button", { name: "Map Columns" }).click();
      await page.getByRole("heading", { name: "Map Columns" }).waitFor();
      assert.equal(await role("Billing Name"), "customer");
      const confidences = await page.locator(".import-confidence").allTextContents();
      assert.equal(confidences.length, 36);
      assert.ok(confidences.every((c) => c === "Remembered"), confidences.join(", "));
      await screenshotsAtBothWidths(page, "imports-shop-orders-remembered");
    } finally {
      await context.close();
      await host.stop();
    }
  });

  it("a workbook kept by hand: its dates read as in the sheet, its headings and subtotals are counted; zeros and a file not in UTF-8 say what to do", async () => {
    await suite.hook("reset", {});
    const host = await startHost();
    const { page, context } = await signedInPage(suite, host);
    try {
      await seedRealisticBusiness(host.invoke, { today: new Date() });
      const latin1 = join(scratch, "Cafe sales.csv");
      writeFileSync(latin1, Buffer.from("Date,Item,Amount\n01/04/2026,Caf\xe9 latte,4.50\n", "latin1"));
      await answerOpenDialogs(page, [{ path: fixtureAs("hand_kept_months.xlsx", "Harbour Catering 2026.xlsx") }, { path: latin1 }]);
      await openDataSources(page, host);
      await page.getByRole("button", { name: "browse" }).click();
      await page.getByRole("heading", { name: "Import Successful" }).waitFor();

      // The title and the note above the header are left out; a date cell reads as the sheet shows it.
      assert.deepEqual(await page.locator(".import-chip").allTextContents(), ["Date", "Customer", "Job", "Amount"]);
      const sample = page.getByRole("table", { name: "Sample data" });
      const cells = (r) => sample.locator("tbody tr").nth(r).locator("td").allTextContents();
      assert.deepEqual(await cells(0), ["January 2026", "—", "—", "—"]);
      assert.deepEqual(await cells(1), ["05/01/2026", "Bondi Dental", "Morning tea", "450"]);
      await screenshotsAtBothWidths(page, "imports-workbook-preview");

      await page.getByRole("button", { name: "Map Columns" }).click();
      await page.getByRole("heading", { name: "Map Columns" }).waitFor();
      const role = (column) => page.getByRole("combobox", { name: `Role of ${column}` });
      assert.equal(await role("Date").inputValue(), "date");
      assert.equal(await role("Amount").inputValue(), "amount");
      const chips = page.getByRole("table", { name: "Column roles" }).locator("tbody tr").first().locator(".import-chip");
      assert.deepEqual(await chips.allTextContents(), ["January 2026", "05/01/2026", "12/01/2026"]);
      // The date it will store, in the short form, with nothing beneath where the sheet shows the same.
      assert.equal(await sample.locator("tbody tr").nth(1).locator("td").first().textContent(), "05/01/2026");
      await screenshotsAtBothWidths(page, "imports-workbook-mapping");

      await page.getByRole("button", { name: "Confirm Mapping" }).click();
      await page.getByRole("heading", { name: "Data Normalized — Some Rows Not Imported" }).waitFor();
      const figure = (label) => page.locator(".import-figure", { hasText: label }).locator(".import-figure__value").textContent();
      assert.equal(await figure("Transactions created"), "3");
      assert.equal(await figure("Rows not imported"), "5");
      assert.match((await page.locator(".import-summary__notes li").allTextContents())[0],
        /^5 rows were not imported because the Date column holds no date there \(for example “January 2026”, “Subtotal · 1680”, “February 2026”\)/);
      await screenshotsAtBothWidths(page, "imports-workbook-summary");

      // A column of zeros mapped as the amount moves no money: nothing is stored, the mapping stays
      // to be mended, and the refusal names the column.
      const zeros = csvFile("Stocktake.csv", ["Date,Item,Amount", "01/04/2026,Flat White,0.00", "02/04/2026,Banana Bread,0"]);
      await must(page, "import_file", { filePath: zeros });
      await openDataSources(page, host);
      await page.getByRole("button", { name: "Stocktake.csv", exact: true }).click();
      await page.getByRole("button", { name: "Map Columns" }).click();
      await page.getByRole("heading", { name: "Map Columns" }).waitFor();
      assert.equal(await role("Amount").inputValue(), "amount");
      await page.getByRole("button", { name: "Confirm Mapping" }).click();
      await errorBanner(page).getByText("None of the rows has an amount other than 0 in the columns mapped as Amount " +
        "(\"Amount\"), so nothing was imported. Map the column that holds the amounts.", { exact: true }).waitFor();
      await page.getByRole("heading", { name: "Map Columns" }).waitFor();
      assert.equal(await page.getByText("Data Normalized Successfully").count(), 0);
      await screenshotsAtBothWidths(page, "imports-zero-amounts");

      // A file saved in an older character set is refused with how to save it as UTF-8.
      await page.getByRole("button", { name: "Back to Preview" }).click();
      await page.getByRole("button", { name: "Back to Data Sources" }).click();
      await accountingCardsSettled(page);
      await page.getByRole("button", { name: "browse" }).click();
      const banner = errorBanner(page);
      await banner.getByText(/pick "CSV UTF-8" as the file type, and import the new file\.$/).waitFor();
      // In the owner's words, not the reader's: what the file is, and the line where it shows.
      assert.match(await banner.textContent(), /^This file is saved in an older character set .*, not UTF-8: line \d+ is the first that does not read as UTF-8\. /);
      await screenshotsAtBothWidths(page, "imports-not-utf8");
    } finally {
      await context.close();
      await host.stop();
    }
  });

  it("received money with a header and an allocation line a receipt, accepted as proposed: each receipt once, and each customer's money once", async () => {
    await suite.hook("reset", {});
    const host = await startHost();
    const { page, context } = await signedInPage(suite, host);
    try {
      // An accounting package's export: every receipt written as its header line and the line that
      // allocates it to an invoice, both with the receipt's reference, date and amount.
      const path = fixtureAs("business/receive_money.csv", "Receive Money April 2026.csv");
      await proposedMapping(page, host, path, 10);
      const figure = (label) => figureOf(page, label);
      const role = (column) => page.getByLabel(`Role of ${column}`).inputValue();
      assert.deepEqual(await Promise.all(["Date", "Reference", "Contact", "Description", "Account Code", "Amount"].map(role)),
        ["date", "ignore", "customer", "service", "ignore", "amount"]);
      await page.getByRole("button", { name: "Confirm Mapping" }).click();
      await page.getByRole("heading", { name: "Data Normalized — Some Rows Not Imported" }).waitFor();
      assert.equal(await figure("Transactions created"), "5");
      assert.equal(await figure("Customer records created"), "3");
      assert.equal(await figure("Rows not imported"), "5");
      assert.deepEqual(await page.locator(".import-summary__notes li").allTextContents(), [
        "5 rows were not imported because they are lines of a document already counted: each repeats the number in " +
          "\"Reference\" and the date of the row stored for that document (for example “02/04/2026 · " +
          "RCT-2041 · Bondi Dental · Payment: INV-0041 Catering 28 March · 880.50 · …”, “03/04/2026 · RCT-2042 · " +
          "Smith Plumbing · Payment: INV-0042 Morning tea · 240.00 · …”, “07/04/2026 · RCT-2043 · Bondi Dental · " +
          "Payment: INV-0044 Staff lunch · 1200.00 · …”). So each document's amount counts once.",
      ]);
      await screenshotsAtBothWidths(page, "imports-receipts-summary");

      // Each receipt once on the Transactions tab, its income counted once.
      await page.getByRole("button", { name: "Back to Data Sources" }).click();
      await page.getByRole("tab", { name: "Transactions" }).click();
      assert.deepEqual(await listedRows(page, "Transactions", [0, 1, 4]), [
        ["02/04/2026", "Receipt INV-0041", "$880.50"], ["03/04/2026", "Receipt INV-0042", "$240.00"],
        ["07/04/2026", "Receipt INV-0044", "$1,200.00"], ["09/04/2026", "Receipt INV-0045", "$440.00"],
        ["09/04/2026", "Receipt INV-0046", "$240.00"],
      ]);
      const tabFigure = (label) => figureOf(page, label, ".import-tab-figure");
      assert.equal(await tabFigure("Income"), "$3,000.50");
      await screenshotsAtBothWidths(page, "imports-receipts-transactions");

      // Each customer's lifetime value is its receipts once: Smith Plumbing's two receipts of the
      // same amount are two receipts.
      await page.getByRole("tab", { name: "Customers" }).click();
      assert.deepEqual(await listedRows(page, "Customers", [0, 1, 4]), [
        ["BD Bondi Dental", "2", "$2,080.50"], ["HR Harbour Realty", "1", "$440.00"], ["SP Smith Plumbing", "2", "$480.00"],
      ]);
      assert.equal(await tabFigure("Total Lifetime Value"), "$3,000.50");
      await screenshotsAtBothWidths(page, "imports-receipts-customers");
    } finally {
      await context.close();
      await host.stop();
    }
  });

  it("receipts written as a head row and its allocation rows, accepted as proposed: each receipt once at its total, each customer once", async () => {
    await suite.hook("reset", {});
    const host = await startHost();
    const { page, context } = await signedInPage(suite, host);
    try {
      // An accounting package's receipts: a head row with the deposit account and the receipt's
      // total, then allocation rows (allocation account, line amount, tax) that repeat its number,
      // date and customer. RC-1002 has two equal lines; Smith Plumbing pays 240.00 twice.
      const path = fixtureAs("business/receipts_by_allocation.csv", "Receipts April 2026.csv");
      await proposedMapping(page, host, path, 12);
      const figure = (label) => figureOf(page, label);
      const role = (column) => page.getByLabel(`Role of ${column}`).inputValue();
      assert.deepEqual(await Promise.all(["Date", "Customer", "Amount"].map(role)), ["date", "customer", "amount"]);
      await page.getByRole("button", { name: "Confirm Mapping" }).click();
      // The proposals are confirmed as they stand: no refusal, and a summary.
      await page.locator(".import-summary, .import-error").first().waitFor();
      assert.deepEqual(await errorBanner(page).allTextContents(), []);
      assert.equal(await page.locator(".import-summary .import-panel__title").textContent(),
        "Data Normalized — Some Rows Not Imported");
      assert.equal(await figure("Transactions created"), "5");
      assert.equal(await figure("Customer records created"), "3");
      assert.equal(await figure("Rows not imported"), "7");
      // The allocation rows are counted as a document's lines, each example told by its receipt
      // number, date and amount rather than by the file's first columns.
      const notes = await page.locator(".import-summary__notes li").allTextContents();
      const lines = notes.find((n) => n.includes("of a document already counted"));
      assert.ok(lines, notes.join("\n"));
      assert.match(lines, /^7 rows were not imported because /);
      assert.match(lines, /“RC-1001 · 02\/04\/2026 · Bondi Dental · Payment INV-0041 · 800\.00 · …”/);
      await screenshotsAtBothWidths(page, "imports-allocations-summary");

      // Each receipt once on the Transactions tab, at its total.
      await page.getByRole("button", { name: "Back to Data Sources" }).click();
      await page.getByRole("tab", { name: "Transactions" }).click();
      assert.deepEqual(await listedRows(page, "Transactions", [0, 1, 4]), [
        ["02/04/2026", "Payment INV-0041", "$880.00"], ["03/04/2026", "Payment INV-0042", "$240.00"],
        ["07/04/2026", "Payment INV-0044", "$1,210.00"], ["09/04/2026", "Payment INV-0045", "$440.00"],
        ["09/04/2026", "Payment INV-0046", "$240.00"],
      ]);
      const tabFigure = (label) => figureOf(page, label, ".import-tab-figure");
      assert.equal(await tabFigure("Total Transactions"), "5");
      assert.equal(await tabFigure("Income"), "$3,010.00");
      assert.equal(await tabFigure("Expenses"), "$0.00");
      await screenshotsAtBothWidths(page, "imports-allocations-transactions");

      // Each customer once, its receipts counted once each.
      await page.getByRole("tab", { name: "Customers" }).click();
      assert.deepEqual(await listedRows(page, "Customers", [0, 1, 4]), [
        ["BD Bondi Dental", "2", "$2,090.00"], ["HR Harbour Realty", "1", "$440.00"], ["SP Smith Plumbing", "2", "$480.00"],
      ]);
      assert.equal(await tabFigure("Total Lifetime Value"), "$3,010.00");
    } finally {
      await context.close();
      await host.stop();
    }
  });

  it("invoice lines headed Amount between empty rows, accepted as proposed: each invoice once at its full total, two equal lines both counted", async () => {
    await suite.hook("reset", {});
    const host = await startHost();
    const { page, context } = await signedInPage(suite, host);
    try {
      // An accounting package's service invoices: one row a line (Amount ex GST, its tax beside),
      // an empty row after each invoice. Invoice 10395 has two equal 285.00 lines.
      const path = fixtureAs("business/service_invoices_equal_lines.csv", "Service Invoices July 2026.csv");
      await proposedMapping(page, host, path, 9);
      const figure = (label) => figureOf(page, label);
      const role = (column) => page.getByLabel(`Role of ${column}`, { exact: true }).inputValue();
      assert.deepEqual(await Promise.all(["Co./Last Name", "Date", "Description", "Amount", "Amount Paid"].map(role)),
        ["customer", "date", "service", "amount", "ignore"]);
      await page.getByRole("button", { name: "Confirm Mapping" }).click();
      await page.locator(".import-summary, .import-error").first().waitFor();
      assert.deepEqual(await errorBanner(page).allTextContents(), []);
      assert.equal(await figure("Transactions created"), "3");
      assert.equal(await figure("Customer records created"), "3");
      await screenshotsAtBothWidths(page, "imports-invoice-lines-summary");

      // Invoice 10395 once, at its lines' sum with their tax: 285.00 + 285.00 + 55.00 + 62.50.
      await page.getByRole("button", { name: "Back to Data Sources" }).click();
      await page.getByRole("tab", { name: "Transactions" }).click();
      assert.deepEqual(await listedRows(page, "Transactions", [0, 4]), [
        ["04/08/2026", "$66.00"], ["29/07/2026", "$687.50"], ["31/07/2026", "$132.00"],
      ]);
      const tabFigure = (label) => figureOf(page, label, ".import-tab-figure");
      assert.equal(await tabFigure("Income"), "$885.50");
      await screenshotsAtBothWidths(page, "imports-invoice-lines-transactions");

      await page.getByRole("tab", { name: "Customers" }).click();
      assert.deepEqual(await listedRows(page, "Customers", [0, 1, 4]), [
        ["BD Bondi Dental", "1", "$687.50"], ["HR Harbour Realty", "1", "$132.00"], ["SP Smith Plumbing", "1", "$66.00"],
      ]);
    } finally {
      await context.close();
      await host.stop();
    }
  });

  it("a bank export without a header row: numbered columns, its first row kept, the proposals store every row with its sign", async () => {
    await suite.hook("reset", {});
    const host = await startHost();
    const { page, context } = await signedInPage(suite, host);
    try {
      // As the largest banks export it: date, signed amount, description, running balance; no header.
      const lines = [
        ["02/03/2026", "-86.40", "EFTPOS BUNNINGS 1234 ALEXANDRIA AU", "+18153.60"],
        ["03/03/2026", "+1200.00", "TRANSFER FROM HARBOUR CAFE INV 1001", "+19353.60"],
        ["03/03/2026", "-1200.00", "REFUND TO HARBOUR CAFE INV 1001", "+18153.60"],
        ["05/03/2026", "-95.00", "TELSTRA DIRECT DEBIT", "+18058.60"],
        ["05/03/2026", "-95.00", "TELSTRA DIRECT DEBIT", "+17963.60"],
        ["13/03/2026", "+880.50", "TRANSFER FROM BONDI DENTAL", "+18844.10"],
        ["31/03/2026", "-12.00", "ACCOUNT FEE", "+18832.10"],
      ];
      const path = csvFile("CommBank March.csv", lines.map((l) => l.map((c) => `"${c}"`).join(",")));
      const offered = await answerOpenDialogs(page, [{ path }]);
      await openDataSources(page, host);
      await page.getByRole("button", { name: "browse" }).click();
      await page.getByRole("heading", { name: "Import Successful" }).waitFor();
      assert.equal(offered().length, 1);

      // The preview shows what is stored: numbered columns, and the first row among the data.
      assert.deepEqual(await page.locator(".import-chip").allTextContents(), ["Column 1", "Column 2", "Column 3", "Column 4"]);
      await page.getByText("This file has no header row, so its columns are numbered and its first row is imported as data.").waitFor();
      const figure = (label) => page.locator(".import-figure", { hasText: label }).locator(".import-figure__value").textContent();
      assert.equal(await figure("Rows imported"), String(lines.length));
      const sample = page.getByRole("table", { name: "Sample data" });
      assert.deepEqual(await sample.locator("tbody tr").first().locator("td").allTextContents(), lines[0]);
      await screenshotsAtBothWidths(page, "imports-headerless-preview");

      // The proposals, accepted as they come.
      await page.getByRole("button", { name: "Map Columns" }).click();
      await page.getByRole("heading", { name: "Map Columns" }).waitFor();
      const role = (column) => page.getByRole("combobox", { name: `Role of ${column}` });
      assert.equal(await role("Column 1").inputValue(), "date");
      assert.equal(await role("Column 2").inputValue(), "amount");
      assert.notEqual(await role("Column 4").inputValue(), "amount");
      await page.getByRole("button", { name: "Confirm Mapping" }).click();
      await page.getByRole("heading", { name: "Data Normalized Successfully" }).waitFor();
      assert.equal(await figure("Transactions created"), String(lines.length));
      assert.equal(await figure("Rows not imported"), "0");

      // Every row stored, the refund and the repeated debit among them, each with its sign.
      const stored = await must(page, "get_transactions", { limit: 100 });
      const row = (t) => [t.date, t.type, t.amount];
      const expected = lines.map(([d, a]) => [
        `${d.slice(6)}-${d.slice(3, 5)}-${d.slice(0, 2)}`, a.startsWith("-") ? "expense" : "income", Math.abs(Number(a)),
      ]);
      const order = (a, b) => String(a).localeCompare(String(b));
      assert.deepEqual(stored.map(row).sort(order), expected.sort(order));
    } finally {
      await context.close();
      await host.stop();
    }
  });
});
