// Browser tests of the dashboard and the onboarding wizard: Chromium
// (Debian's, through playwright-core) against the real back end over the
// loopback HTTP host and the local stand-in of the hosted sign-in service.
// Records are created through the back end's own commands; nothing is mocked.
// A test whose back-end command does not exist yet skips, naming it.
//
//   node --test tests/browser/dashboard.test.mjs   (see tests/browser/run.sh)
//
// VANTREL_SCREENSHOT_DIR, when set, receives a screenshot of the dashboard
// with a year of data.

import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import {
  approveXero, captureOpenedUrls, eventually, freePort, missing, must, runOrSkip, screenshot, startedUp, startFakeXero, startHost,
  startSuite, targetName, toDataSourceStep,
} from "./harness.mjs";

const screenshotDir = process.env.VANTREL_SCREENSHOT_DIR;
let suite;
const hook = (path, body) => suite.hook(path, body);

/** A page on the host's origin, signed in as a fresh user of the stand-in. */
async function signedInPage(host, { onboarding = "true", fullName = "Ann Lee", organization } = {}) {
  const context = await suite.browser.newContext({ viewport: { width: 1280, height: 900 } });
  const page = await context.newPage();
  await page.goto(host.url);
  await startedUp(page);
  const email = `user-${Math.random().toString(36).slice(2)}@example.com`;
  const created = await hook("users", { email, password: "password123", full_name: fullName, organization });
  const pair = await hook("tokens", { email });
  // The keyring outlives each host: clear what an earlier test left there.
  for (let i = 0; i < 5 && (await must(page, "get_auth_tokens")) !== null; i++) await must(page, "delete_auth_tokens");
  await must(page, "store_auth_tokens", { accessToken: pair.access_token, refreshToken: pair.refresh_token });
  if (onboarding !== null) await must(page, "save_setting", { key: "onboarding_completed", value: onboarding });
  // The tip would sit above the cards in every screenshot; one test looks at it.
  return { page, context, email, orgId: created.organization_id };
}

const pad = (n) => String(n).padStart(2, "0");
/** A calendar date `monthsBack` months before this one (local clock), on day `day`. */
function dateMonthsBack(monthsBack, day = 10) {
  const now = new Date();
  const d = new Date(now.getFullYear(), now.getMonth() - monthsBack, day);
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
}

const employee = (first, last, over = {}) => ({
  input: {
    employee_number: null, first_name: first, last_name: last, email: null, phone: null, position: null,
    department: null, employment_type: "full-time", start_date: null, pay_rate: null, pay_frequency: null,
    pay_schedule: null, award_level: null, casual_loading_rate: null, ...over,
  },
});

const business = (country) => ["create_business_with_org", {
  supabaseOrgId: "org-test", supabaseUserId: "user-test", name: "Test Co", industry: null, country, state: null,
}];

/** Fails with the page's own error card text when it shows one. */
async function waitOrReport(page, locator) {
  const broken = page.locator(".error-card");
  try {
    await Promise.race([
      locator.waitFor({ state: "attached", timeout: 15000 }),
      broken.waitFor({ timeout: 15000 }).then(async () => {
        throw new Error(`page error: ${await broken.textContent()}`);
      }),
    ]);
  } catch (error) {
    const text = await page.locator("body").innerText().catch(() => "");
    throw new Error(`${error.message}\nat ${page.url()}: ${text.slice(0, 400)}`);
  }
}

async function openDashboard(page, host) {
  await page.goto(`${host.origin}/dashboard`);
  await page.waitForURL((u) => u.pathname === "/dashboard", { timeout: 15000 });
  // Counted as hidden too: a modal prompt over the screen hides it from the accessibility tree.
  await waitOrReport(page, page.getByRole("heading", { name: "Dashboard", includeHidden: true }));
  await page.locator(".skeleton-page").waitFor({ state: "detached", timeout: 15000 });
}

/**
 * The step labels' text boxes, left to right, and whether the bar fits its own box; read in the
 * page from the text itself, so a label that spills out of its column counts with its full width.
 */
function stepBarLayout(page) {
  return page.locator(".step-indicator").evaluate((bar) => {
    const labels = [...bar.querySelectorAll(".step-indicator__label")].map((label) => {
      const range = document.createRange();
      range.selectNodeContents(label);
      const r = range.getBoundingClientRect();
      return { text: label.textContent, left: r.left, right: r.right };
    });
    return { labels, overflows: bar.scrollWidth > bar.clientWidth, right: bar.getBoundingClientRect().right };
  });
}

async function assertLabelsApart(page, width, expectedLabels) {
  const { labels, overflows, right } = await stepBarLayout(page);
  assert.deepEqual(labels.map((l) => l.text), expectedLabels);
  assert.equal(overflows, false, `step bar overflows at ${width} px`);
  assert.ok(right <= width, `step bar ends at ${right} px in a ${width} px window`);
  for (let i = 1; i < labels.length; i++) {
    const gap = labels[i].left - labels[i - 1].right;
    assert.ok(gap >= 8, `"${labels[i - 1].text}" and "${labels[i].text}" are ${gap.toFixed(1)} px apart at ${width} px`);
  }
}

/** The share of an element's pixels, as drawn, that are strongly coloured (not grey, black or white). */
async function colouredShare(page, locator) {
  const png = (await locator.screenshot()).toString("base64");
  return page.evaluate(async (data) => {
    const img = new Image();
    img.src = `data:image/png;base64,${data}`;
    await img.decode();
    const canvas = document.createElement("canvas");
    canvas.width = img.width;
    canvas.height = img.height;
    const ctx = canvas.getContext("2d");
    ctx.drawImage(img, 0, 0);
    const { data: px } = ctx.getImageData(0, 0, img.width, img.height);
    let coloured = 0;
    for (let i = 0; i < px.length; i += 4) {
      if (Math.max(px[i], px[i + 1], px[i + 2]) - Math.min(px[i], px[i + 1], px[i + 2]) > 80) coloured++;
    }
    return coloured / (px.length / 4);
  }, png);
}

describe(`dashboard and onboarding in ${targetName}`, { skip: missing ?? false }, () => {
  before(async () => {
    suite = await startSuite();
  });
  after(async () => {
    await suite?.close();
  });

  it("without transactions or employees the dashboard asks for a data source", async (t) => {
    await hook("reset", {});
    const host = await startHost();
    const { page, context } = await signedInPage(host);
    try {
      if (!(await runOrSkip(t, page, [
        ["get_transactions", { limit: 1 }], ["get_employees", {}], ["get_payroll_runs", {}], ["get_vendors", {}],
        ["create_bank_account", { input: { account_name: "Main", bank_name: null, account_number_last4: null, account_type: null, currency: null, current_balance: 50, is_primary: true } }],
      ]))) return;
      await openDashboard(page, host);
      await page.getByRole("heading", { name: "Connect your data source" }).waitFor();
      await page.getByText("Connect Xero or import your data to see your numbers here.").waitFor();
      await page.getByRole("button", { name: "Connect Data Sources" }).click();
      await page.waitForURL((u) => u.pathname === "/data-sources");
    } finally {
      await context.close();
      await host.stop();
    }
  });

  it("greets by country and first name; labour share is Not connected without revenue and 0.0% with it", async (t) => {
    await hook("reset", {});
    const host = await startHost();
    const { page, context } = await signedInPage(host, { fullName: "Ann Lee Smith" });
    try {
      if (!(await runOrSkip(t, page, [
        ["get_transactions", { limit: 1 }], ["get_payroll_runs", {}], ["get_vendors", {}], ["get_bank_accounts", {}],
        ["create_employee", employee("Sam", "Ng")],
      ]))) return;
      await openDashboard(page, host);
      // No business profile yet.
      await page.getByRole("heading", { name: "Welcome back, Ann", exact: true }).waitFor();
      assert.equal(await page.getByTestId("profit-value").textContent(), "$0.00");
      assert.equal(await page.locator(".profit-card .change-line").count(), 0);
      const labor = page.locator('[data-metric="labor_cost_pct"]');
      await labor.getByText("Not connected").waitFor();
      await labor.getByText("No data available").waitFor();
      assert.deepEqual(
        await page.locator(".pinned__grid [data-metric]").evaluateAll((els) => els.map((e) => e.dataset.metric)),
        ["revenue", "profit", "labor_cost_pct", "bank_balance"],
      );

      if (!(await runOrSkip(t, page, [
        ["migrate_add_supabase_columns", {}], business("AU"),
        ["create_transaction", { date: dateMonthsBack(0), transactionType: "income", amount: 1000 }],
      ]))) return;
      await openDashboard(page, host);
      await page.getByRole("heading", { name: "G'day, Ann", exact: true }).waitFor();
      assert.equal(await labor.locator(".metric-card__value").textContent(), "0.0%");
      assert.equal(await page.getByTestId("profit-value").textContent(), "$1,000.00");
      // Revenue after a month without any: a rise of 100%.
      await page.locator('[data-metric="revenue"]').getByText("100.0% vs last month").waitFor();
    } finally {
      await context.close();
      await host.stop();
    }
  });

  it("New Zealand without a name says Kia Ora alone", async (t) => {
    await hook("reset", {});
    const host = await startHost();
    const { page, context } = await signedInPage(host, { fullName: "" });
    try {
      if (!(await runOrSkip(t, page, [
        ["get_transactions", { limit: 1 }], ["get_employees", {}], ["get_payroll_runs", {}], ["get_vendors", {}], ["get_bank_accounts", {}],
        ["migrate_add_supabase_columns", {}], business("NZ"),
        ["create_transaction", { date: dateMonthsBack(0), transactionType: "expense", amount: 40 }],
      ]))) return;
      await openDashboard(page, host);
      // A user without a name also gets the name prompt, a modal dialog that
      // hides the page behind it from the accessibility tree: read the heading itself.
      await page.locator(".dashboard__greeting").filter({ hasText: /^Kia Ora$/ }).waitFor();
      assert.equal(await page.getByTestId("profit-value").textContent(), "-$40.00");
    } finally {
      await context.close();
      await host.stop();
    }
  });

  it("a year of data: every transaction counts, the detail chart draws 12 months, alerts and customising work", async (t) => {
    await hook("reset", {});
    const host = await startHost();
    const { page, context } = await signedInPage(host);
    try {
      // 14 months with 9 transactions each (126 in all, past the old 100 limit):
      // revenue falls 30% this month and the bank balance is negative.
      const calls = [["get_employees", {}], ["get_payroll_runs", {}], ["get_vendors", {}], ["migrate_add_supabase_columns", {}], business("AU")];
      for (let back = 13; back >= 0; back--) {
        const income = back === 0 ? 700 : 1000 + 50 * (13 - back);
        for (let i = 0; i < 6; i++) calls.push(["create_transaction", { date: dateMonthsBack(back, 3 + i), transactionType: "income", amount: income / 6 }]);
        for (let i = 0; i < 3; i++) calls.push(["create_transaction", { date: dateMonthsBack(back, 12 + i), transactionType: "expense", amount: -100 }]);
      }
      calls.push(["create_bank_account", { input: { account_name: "Main", bank_name: null, account_number_last4: null, account_type: null, currency: null, current_balance: -250, is_primary: true } }]);
      calls.push(["create_employee", employee("Sam", "Ng", { pay_rate: 30, pay_frequency: "hourly" })]);
      if (!(await runOrSkip(t, page, calls))) return;
      assert.equal((await must(page, "get_transactions", {})).length, 100, "the back end's default is still 100");

      await openDashboard(page, host);
      await page.getByText("This is your dashboard.", { exact: false }).waitFor();
      // Labour share over all 14 months of revenue: 59280 / total.
      let total = 0;
      for (let back = 13; back >= 0; back--) total += back === 0 ? 700 : 1000 + 50 * (13 - back);
      const expected = `${((59280 / total) * 100).toFixed(1)}%`;
      assert.equal(await page.locator('[data-metric="labor_cost_pct"] .metric-card__value').textContent(), expected);

      const alerts = page.locator(".alerts__item .alerts__text");
      assert.deepEqual(await alerts.allTextContents(), ["Negative cash balance across accounts.", "Revenue is trending down."]);

      if (screenshotDir) {
        mkdirSync(screenshotDir, { recursive: true });
        const dismiss = page.getByRole("button", { name: "Dismiss tip" });
        await dismiss.click();
        await dismiss.waitFor({ state: "detached" });
        await page.screenshot({ path: join(screenshotDir, "dashboard-year.png"), fullPage: true });
      }

      await page.locator('[data-metric="revenue"]').click();
      const dialog = page.getByRole("dialog", { name: "Revenue" });
      await dialog.waitFor();
      await dialog.locator(".recharts-area-area").waitFor();
      // The axis settles its ticks over passes of its own (their labels come in the last one):
      // count them once the labels are drawn.
      await dialog.locator(".recharts-xAxis-tick-labels .recharts-cartesian-axis-tick-value").first().waitFor();
      const ticks = await dialog.locator(".recharts-xAxis .recharts-cartesian-axis-tick").count();
      assert.ok(ticks >= 6 && ticks <= 12, `x-axis ticks: ${ticks}`);
      await dialog.getByText("$1k", { exact: true }).first().waitFor();
      if (screenshotDir) await page.screenshot({ path: join(screenshotDir, "dashboard-detail.png") });
      await dialog.getByRole("button", { name: "View details" }).click();
      await page.waitForURL((u) => u.pathname === "/know-your-numbers/revenue");

      // Labour share has no chart.
      await openDashboard(page, host);
      await page.locator('[data-metric="labor_cost_pct"]').click();
      const labor = page.getByRole("dialog", { name: "Labor Cost %" });
      await labor.getByText("Wages as a percentage of revenue").waitFor();
      assert.equal(await labor.locator(".recharts-surface").count(), 0);
      await labor.getByRole("button", { name: "Close" }).click();

      // Customise: untick Revenue, tick Vendors and Revenue again; saved in order.
      await page.getByRole("button", { name: "Customize", exact: true }).click();
      const dlg = page.getByRole("dialog", { name: "Customize Dashboard" });
      await dlg.getByText("Selected: 4 metrics (choose 3-8)").waitFor();
      await dlg.getByLabel("Revenue", { exact: false }).first().uncheck();
      await dlg.getByRole("checkbox", { name: /^Vendors/ }).check();
      await dlg.getByRole("checkbox", { name: /^Revenue Total income/ }).check();
      await dlg.getByRole("button", { name: "Save" }).click();
      await dlg.waitFor({ state: "detached" });
      assert.equal(
        await must(page, "get_setting", { key: "dashboard_pinned_metrics" }),
        '["profit","labor_cost_pct","bank_balance","vendor_count","revenue"]',
      );
    } finally {
      await context.close();
      await host.stop();
    }
  });

  it("the wizard end to end: Australia, an award found by search, a named cloud assistant, data source skipped", async (t) => {
    await hook("reset", {});
    const host = await startHost();
    const { page, context, orgId } = await signedInPage(host, { onboarding: null, organization: { name: "Ann's Cafe" } });
    try {
      if (!(await runOrSkip(t, page, [["get_business", {}], ["save_setting", { key: "probe", value: "1" }], ["migrate_add_supabase_columns", {}], business(null)]))) return;
      await page.goto(`${host.origin}/dashboard`);
      await page.waitForURL((u) => u.pathname === "/onboarding");
      await page.getByRole("heading", { name: "Hi Ann, where is your business based?" }).waitFor();
      // The step list is the same from the first step on.
      const steps = page.locator(".step-indicator__step");
      assert.equal(await steps.count(), 4);
      assert.ok(await page.getByRole("button", { name: "Continue" }).isDisabled());

      await page.getByRole("button", { name: "I'm in another country" }).click();
      await page.getByText("We're not available in your country yet").waitFor();
      assert.equal(await page.getByRole("button", { name: "Continue" }).count(), 0);
      await page.getByRole("button", { name: "Go back" }).click();

      await page.getByRole("radio", { name: /Australia/ }).click();
      assert.equal(await steps.count(), 4);
      await page.getByRole("button", { name: "Continue" }).click();

      await page.getByRole("heading", { name: "Which Fair Work Award applies?" }).waitFor();
      assert.equal(await page.locator(".award-list .award-row").count(), 155);
      const search = page.getByPlaceholder("Search awards...");
      await search.fill(" aged");
      await page.getByText("No awards match your search.").waitFor();
      await search.fill("aged");
      await page.getByRole("option", { name: /Aged Care/ }).click();
      await page.getByRole("button", { name: "Continue" }).click();

      await page.getByRole("heading", { name: "Meet Kavel, your AI business advisor" }).waitFor();
      const nameField = page.getByLabel("What would you like to name your AI advisor?");
      assert.equal(await nameField.inputValue(), "Kavel");
      const sends = (name) => `Each question you ask ${name} goes to OpenAI or Anthropic (the provider of your API key) together with ` +
        "the recent conversation and a summary of your records: your business profile, bank balances, recent transactions and customers with their totals.";
      const modeNote = page.getByTestId("mode-note");
      // Private without the runtime on this computer: says so and offers it, as Settings does, and
      // the card is not shown as chosen, since no mode will be stored.
      const runtimeNote = page.getByTestId("readiness-note");
      await runtimeNote.getByText("Local AI (Ollama) is not installed on this computer.", { exact: false }).waitFor({ timeout: 15000 });
      await runtimeNote.getByRole("button", { name: "Get Ollama" }).waitFor();
      assert.equal(await modeNote.textContent(),
        "Private needs Local AI on this computer, so no mode is saved yet. Choose Cloud, or install Ollama and choose Private in Settings anytime.");
      const privateCard = page.getByRole("radio", { name: /Private/ });
      assert.equal(await privateCard.getAttribute("aria-checked"), "false");
      assert.equal(await page.getByRole("radio", { name: /Cloud/ }).getAttribute("aria-checked"), "false");
      // The reason is in view beside the cards, also in the smaller window.
      for (const width of [1280, 1024]) {
        await page.setViewportSize({ width, height: width === 1280 ? 800 : 700 });
        await page.getByRole("radio", { name: /Private/ }).click();
        await eventually(page, async () => runtimeNote.evaluate((el) => {
          const box = el.getBoundingClientRect();
          return box.top >= 0 && box.bottom <= window.innerHeight;
        }), { what: "the runtime note in view" });
      }
      for (const width of [1280, 1024]) {
        await page.setViewportSize({ width, height: width === 1280 ? 800 : 700 });
        await runtimeNote.evaluate((el) => el.scrollIntoView({ block: "center" }));
        await screenshot(page, `onboarding-private-no-runtime-${width}`);
      }
      await page.setViewportSize({ width: 1280, height: 900 });
      await nameField.fill("Ada");
      await page.getByRole("radio", { name: /Cloud/ }).click();
      assert.equal(await modeNote.textContent(), `${sends("Ada")} You can switch anytime in Settings.`);
      assert.equal(await runtimeNote.count(), 0);
      await page.getByRole("button", { name: "Compare both" }).click();
      const comparison = page.getByRole("dialog", { name: "Private vs Cloud" });
      await comparison.getByText("~$0.01–0.05 per query").waitFor();
      // Only the models each mode really offers, and what Cloud sends to whom: no claim that both are private.
      const models = comparison.locator("tbody tr").nth(4);
      assert.equal(await models.locator("th").textContent(), "Models");
      assert.deepEqual(await models.locator("td").allTextContents(), [
        "Standard AI Model (llama3:8b), Compact AI Model (phi3:mini)", "OpenAI GPT-4o mini, Anthropic Claude Sonnet 4.5",
      ]);
      const note = comparison.getByTestId("compare-note");
      assert.equal(await note.locator("p").first().textContent(), `Only Private keeps your data on this computer. ${sends("Ada")}`);
      assert.equal(await note.getByRole("link").count(), 2);
      assert.equal(await comparison.getByText("Both are private").count(), 0);
      for (const width of [1280, 1024]) {
        await page.setViewportSize({ width, height: width === 1280 ? 800 : 700 });
        await screenshot(page, `onboarding-compare-${width}`);
      }
      await page.setViewportSize({ width: 1280, height: 900 });
      await page.getByRole("button", { name: "Close", exact: true }).click();
      await page.getByRole("button", { name: "Continue" }).click();

      await page.getByRole("heading", { name: "Connect your accounting software" }).waitFor();
      // The step opens on its first choice.
      await eventually(page, async () => (await page.evaluate(() => document.activeElement?.textContent ?? "")).includes("Connect to Xero"),
        { what: "the focus on the first choice" });
      await page.getByRole("button", { name: "Skip for now" }).click();
      await page.waitForURL((u) => u.pathname === "/dashboard", { timeout: 15000 });

      assert.equal(await must(page, "get_setting", { key: "onboarding_completed" }), "true");
      assert.equal(await must(page, "get_setting", { key: "ai_name" }), "Ada");
      assert.equal(await must(page, "get_setting", { key: "ai_mode" }), "cloud");
      const profile = await must(page, "get_business");
      assert.equal(profile.country, "AU");
      assert.equal(profile.fair_work_award, "MA000018");
      const state = await hook("state");
      const org = state.organizations.find((o) => o.id === orgId);
      assert.equal(org.country, "AU");
      assert.equal(org.ai_name, "Ada");
      assert.equal(org.ai_mode, "cloud");
      assert.equal(org.onboarding_completed, true);
      assert.deepEqual(org.dashboard_config, {
        pinned_metrics: ["revenue", "profit", "labor_cost_pct", "bank_balance"], show_benchmarks: true, show_trends: true,
      });
    } finally {
      await context.close();
      await host.stop();
    }
  });

  it("the data-source step follows the listener's error event back to the two cards", async () => {
    await hook("reset", {});
    const fake = await startFakeXero();
    const callbackPort = await freePort();
    const host = await startHost({ VANTREL_TEST_XERO_URL: fake.url, VANTREL_TEST_XERO_CALLBACK_PORT: String(callbackPort) });
    const { page, context } = await signedInPage(host, { onboarding: null });
    const opener = await captureOpenedUrls(page);
    try {
      await page.goto(`${host.origin}/onboarding`);
      await waitOrReport(page, page.getByRole("radio", { name: /New Zealand/ }));
      await toDataSourceStep(page);
      // Private, as the assistant step comes, on a computer without the local runtime: taken as
      // Settings takes it, so no mode is stored.
      assert.equal(await must(page, "get_setting", { key: "ai_mode" }), null);
      assert.equal(await must(page, "get_setting", { key: "ai_name" }), "Kavel");
      // One label for the QuickBooks button, here and on Data Sources.
      assert.equal(await page.locator(".service-card--qbo .service-card__action").textContent(), "Connect to QuickBooks");
      for (const width of [1280, 1024]) {
        await page.setViewportSize({ width, height: width === 1280 ? 800 : 700 });
        await screenshot(page, `onboarding-data-source-${width}`);
      }
      await page.setViewportSize({ width: 1280, height: 900 });
      await page.getByRole("button", { name: /Connect to Xero/ }).click();
      const authUrl = await opener.next();
      await page.getByText("Waiting for Xero authorisation...").waitFor();
      // The user's browser comes back with a state this start did not make.
      assert.equal(await approveXero(authUrl, callbackPort, { state: "forged" }), 400);
      await page.getByText("State mismatch — possible CSRF. Try again.").waitFor();
      await page.getByRole("button", { name: /Connect to Xero/ }).waitFor();
    } finally {
      await context.close();
      await host.stop();
      await fake.stop();
    }
  });
  it("the step bar keeps its labels apart down to the 1024 px window, before a country is chosen, for New Zealand and for Australia", async (t) => {
    await hook("reset", {});
    const host = await startHost();
    const { page, context } = await signedInPage(host, { onboarding: null });
    try {
      if (!(await runOrSkip(t, page, [["get_business", {}], ["save_setting", { key: "probe", value: "1" }]]))) return;
      await page.goto(`${host.origin}/onboarding`);
      await waitOrReport(page, page.getByRole("radio", { name: /Australia/ }));
      // Every step from the first on; New Zealand takes no award, which then shows as not needed.
      const four = ["Country", "Award", "Meet Kavel", "Data Source"];
      for (const width of [1024, 1280]) {
        await page.setViewportSize({ width, height: 800 });
        await assertLabelsApart(page, width, four);
      }
      await page.getByRole("radio", { name: /New Zealand/ }).click();
      await page.locator(".step-indicator__step.is-skipped").waitFor();
      assert.equal(await page.locator(".step-indicator__step.is-skipped").textContent(), "Award (not needed)");
      for (const width of [1024, 1280]) {
        await page.setViewportSize({ width, height: 800 });
        await assertLabelsApart(page, width, four);
        if (screenshotDir) await page.screenshot({ path: join(screenshotDir, `onboarding-country-nz-${width}.png`) });
      }
      await page.getByRole("radio", { name: /Australia/ }).click();
      await page.locator(".step-indicator__step.is-skipped").waitFor({ state: "detached" });
      if (screenshotDir) {
        mkdirSync(screenshotDir, { recursive: true });
        await page.screenshot({ path: join(screenshotDir, "onboarding-country.png") });
      }
      for (const width of [1024, 1280]) {
        await page.setViewportSize({ width, height: 800 });
        await assertLabelsApart(page, width, four);
      }
      // The current step's label is bold, so the widest pair is "Meet Kavel" beside "Data Source".
      await page.setViewportSize({ width: 1024, height: 800 });
      await page.getByRole("button", { name: "Continue" }).click();
      await page.getByRole("heading", { name: "Which Fair Work Award applies?" }).waitFor();
      await page.getByRole("button", { name: /Something else/ }).click();
      await page.getByRole("button", { name: "Continue" }).click();
      await page.getByRole("heading", { name: "Meet Kavel, your AI business advisor" }).waitFor();
      await assertLabelsApart(page, 1024, four);
      if (screenshotDir) await page.screenshot({ path: join(screenshotDir, "onboarding-meet-1024.png") });
      await page.getByRole("button", { name: "Continue" }).click();
      await page.getByRole("heading", { name: "Connect your accounting software" }).waitFor();
      await assertLabelsApart(page, 1024, four);
    } finally {
      await context.close();
      await host.stop();
    }
  });

  it("the country cards draw their flags in colour", async () => {
    await hook("reset", {});
    const host = await startHost();
    const { page, context } = await signedInPage(host, { onboarding: null });
    try {
      await page.goto(`${host.origin}/onboarding`);
      await waitOrReport(page, page.getByRole("radio", { name: /New Zealand/ }));
      for (const name of ["Australia", "New Zealand"]) {
        const flag = page.getByRole("radio", { name: new RegExp(name) }).locator(".country-card__flag");
        // A missing glyph draws a grey box or bare letters; a flag is mostly blue and red.
        const share = await colouredShare(page, flag);
        assert.ok(share > 0.2, `${name}: ${(share * 100).toFixed(1)}% of the flag's pixels are coloured`);
      }
      if (screenshotDir) {
        mkdirSync(screenshotDir, { recursive: true });
        await page.locator(".country-cards").screenshot({ path: join(screenshotDir, "onboarding-flags.png") });
      }
    } finally {
      await context.close();
      await host.stop();
    }
  });

  it("the detail chart of small sums reads whole thousands on its axis, each once", async (t) => {
    await hook("reset", {});
    const host = await startHost();
    const { page, context } = await signedInPage(host);
    try {
      const calls = [["get_employees", {}], ["get_payroll_runs", {}], ["get_vendors", {}], ["get_bank_accounts", {}]];
      [300, 900, 1400, 1650].forEach((amount, i) => {
        calls.push(["create_transaction", { date: dateMonthsBack(3 - i), transactionType: "income", amount }]);
      });
      if (!(await runOrSkip(t, page, calls))) return;
      await openDashboard(page, host);
      await page.locator('[data-metric="revenue"]').click();
      const dialog = page.getByRole("dialog", { name: "Revenue" });
      await dialog.locator(".recharts-area-area").waitFor();
      // The chart draws its tick labels in a layer of their own, a pass after the axis itself.
      const values = dialog.locator(".recharts-yAxis-tick-labels .recharts-cartesian-axis-tick-value");
      await values.first().waitFor();
      const ticks = await values.allTextContents();
      assert.deepEqual(ticks, ["$0k", "$1k", "$2k"]);
      if (screenshotDir) {
        mkdirSync(screenshotDir, { recursive: true });
        await dialog.screenshot({ path: join(screenshotDir, "dashboard-detail-small.png") });
      }
    } finally {
      await context.close();
      await host.stop();
    }
  });
});
