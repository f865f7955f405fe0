// What a screen of figures costs in the page once its list of every transaction has arrived:
// reading the reply text (JSON.parse of a list shaped as `get_transactions` writes it) and the
// screen's figure functions, for the dashboard, the six analysis screens and labour costs.
// The page's own modules are bundled with the front end's esbuild and run in Node's V8; the real
// window runs them in JavaScriptCore, which is of the same order for this kind of work.
//
//   node bench/figures_bench.mjs [rows ...]        (default 10000 50000)
//
// Each figure is the median of 21 runs after 5 warm-up runs. The back end's half (reading and
// writing the list) is BM_GetEveryTransaction in bench/records_bench.cpp.
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

const repo = new URL("..", import.meta.url).pathname;
const frontend = join(repo, "frontend");
const esbuild = createRequire(join(frontend, "package.json"))("esbuild");

const work = mkdtempSync(join(tmpdir(), "figures-bench-"));
const entry = join(work, "entry.ts");
writeFileSync(entry, `
export { computeDashboardMetrics } from "${frontend}/src/dashboard/figures";
export { revenueFigures, expenseFigures, profitabilityFigures, cashFlowFigures, customerFigures } from "${frontend}/src/figures/analysis";
export { benchmarkFigures } from "${frontend}/src/figures/benchmarks";
export { laborFigures } from "${frontend}/src/workforce/laborCosts";
`);
const bundle = join(work, "figures.mjs");
await esbuild.build({ entryPoints: [entry], bundle: true, format: "esm", platform: "node", outfile: bundle, logLevel: "error" });
const f = await import(pathToFileURL(bundle).href);
rmSync(work, { recursive: true, force: true });

const pad = (n, w = 2) => String(n).padStart(w, "0");
const now = new Date();

/** `rows` transactions over the last twelve months, keyed and ordered as the command writes them. */
function replyText(rows, customers) {
  const list = [];
  for (let i = 0; i < rows; i++) {
    const d = new Date(now.getFullYear(), now.getMonth() - (i % 12), 1 + (i % 28));
    const income = i % 5 !== 0;
    list.push({
      id: `00000000-0000-4000-8000-${pad(i, 12)}`,
      date: `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`,
      type: income ? "income" : "expense",
      category: i % 3 === 0 ? null : income ? "sales" : ["materials", "rent", "fuel", "tools"][i % 4],
      amount: income ? 120 + (i % 97) * 3.17 : -(40 + (i % 53) * 2.5),
      description: i % 4 === 0 ? null : `Invoice INV-${pad(i, 5)} "monthly" service`,
      customer_id: income ? customers[i % customers.length].id : null,
      job_id: null,
      source_id: null,
      metadata_json: null,
      payment_status: null,
      import_id: null,
      created_at: "2024-07-01T09:30:00.123456+00:00",
    });
  }
  list.sort((a, b) => (a.date < b.date ? 1 : a.date > b.date ? -1 : 0));
  return JSON.stringify(list);
}

const customers = Array.from({ length: 200 }, (_, i) => ({
  id: `c${i}`, name: `Customer ${i}`, lifetime_value: 1000 + i * 37, transaction_count: 10 + (i % 7),
  first_transaction_date: "2025-01-01T00:00:00Z", last_transaction_date: "2025-12-01T00:00:00Z",
}));
const employees = Array.from({ length: 6 }, (_, i) => ({
  status: "active", pay_rate: 30 + i, pay_frequency: "hourly", employment_type: i % 2 ? "casual" : "full-time", casual_loading_rate: i % 2 ? 0.25 : null,
}));
const runs = Array.from({ length: 25 }, (_, i) => {
  const d = new Date(now.getFullYear(), now.getMonth() - Math.floor(i / 2), 14);
  const day = `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
  return { id: `r${i}`, pay_period_start: day, pay_period_end: day, payment_date: day, status: "paid", total_gross_wages: 9000, total_net_pay: 7000 };
});
const accounts = [{ is_active: true, current_balance: 25000, account_name: "Everyday", account_type: "business_checking" }];
const business = { name: "Harbour Plumbing", industry: "trades", country: "AU" };

const screens = {
  dashboard: (t) => f.computeDashboardMetrics(t, employees, runs, accounts, [], now),
  revenue: (t) => f.revenueFigures(t, customers, now),
  expenses: (t) => f.expenseFigures(t, 12, 1, now),
  profitability: (t) => f.profitabilityFigures(t, employees, runs, now),
  "cash flow": (t) => f.cashFlowFigures(t, accounts, now),
  customers: (t) => f.customerFigures(customers, t, now),
  benchmarks: (t) => f.benchmarkFigures(business, t, employees, runs),
  "labour costs": (t) => f.laborFigures(employees, runs, t),
};

function median(body) {
  for (let i = 0; i < 5; i++) body();
  const times = [];
  for (let i = 0; i < 21; i++) {
    const start = performance.now();
    body();
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  return times[10];
}

const sizes = process.argv.slice(2).map(Number).filter((n) => n > 0);
for (const rows of sizes.length ? sizes : [10000, 50000]) {
  const text = replyText(rows, customers);
  const parse = median(() => JSON.parse(text));
  const transactions = JSON.parse(text);
  console.log(`${rows} transactions, reply ${(text.length / 1e6).toFixed(2)} MB: JSON.parse ${parse.toFixed(1)} ms`);
  for (const [name, figures] of Object.entries(screens)) {
    const ms = median(() => figures(transactions));
    console.log(`  ${name.padEnd(14)} figures ${ms.toFixed(2).padStart(7)} ms   with the parse ${(ms + parse).toFixed(1).padStart(6)} ms`);
  }
}
