import { describe, expect, it } from "vitest";
import { fakeCall } from "../test/fakeCall";
import { computeDashboardMetrics } from "./figures";
import {
  catalogByCategory,
  defaultPinsForIndustry,
  findMetric,
  formatMetricValue,
  metricCatalog,
  readStoredPins,
  selectionCountText,
  selectionIsValid,
  storedPinsText,
  toggleSelection,
} from "./metrics";
import { loadPinnedConfig } from "./usePinnedMetrics";

describe("metric catalogue", () => {
  it("holds the twelve metrics in dialog order, grouped under the four categories", () => {
    expect(metricCatalog.map((m) => m.id)).toEqual([
      "revenue", "expenses", "profit", "labor_cost_pct", "active_employees", "total_wages",
      "avg_cost_per_employee", "bank_balance", "ytd_revenue", "ytd_expenses", "vendor_count", "total_vendor_spend",
    ]);
    expect(catalogByCategory().map((c) => [c.label, c.metrics.map((m) => m.id)])).toEqual([
      ["Financial", ["revenue", "expenses", "profit", "ytd_revenue", "ytd_expenses"]],
      ["Labor", ["labor_cost_pct", "active_employees", "total_wages", "avg_cost_per_employee"]],
      ["Cash Flow", ["bank_balance"]],
      ["Vendors", ["vendor_count", "total_vendor_spend"]],
    ]);
    expect(metricCatalog.filter((m) => m.getMom).map((m) => m.id)).toEqual(["revenue", "expenses", "profit"]);
  });

  it("reads each value from its field of the metrics", () => {
    const m = computeDashboardMetrics(
      [{ date: "2000-01-01", type: "income", amount: 1000 }],
      [{ status: "active", pay_rate: 78000, pay_frequency: "salary", employment_type: null, casual_loading_rate: null }],
      [{ total_gross_wages: 400 }],
      [{ is_active: true, current_balance: 55 }],
      [{ total_spend: 7 }],
    );
    const values = Object.fromEntries(metricCatalog.map((d) => [d.id, d.getValue(m)]));
    expect(values).toMatchObject({
      labor_cost_pct: 0.4, active_employees: 1, total_wages: 400, avg_cost_per_employee: 400,
      bank_balance: 55, vendor_count: 1, total_vendor_spend: 7,
    });
  });

  it.each([
    ["active_employees", 1234, "1,234"],
    ["active_employees", null, "-"],
    ["revenue", 1234.5, "$1,234.50"],
    ["labor_cost_pct", 0.355, "35.5%"],
    ["bank_balance", null, "-"],
  ])("formatMetricValue(%s, %s) is %s", (id, value, text) => {
    expect(formatMetricValue(findMetric(id)!, value)).toBe(text);
  });

  it("finds only catalogue ids", () => {
    expect(findMetric("profit")?.name).toBe("Profit");
    expect(findMetric("Profit")).toBeUndefined();
  });
});

describe("default pins", () => {
  it.each([
    ["hospitality", ["revenue", "labor_cost_pct", "expenses", "bank_balance"]],
    ["trades", ["revenue", "profit", "labor_cost_pct", "bank_balance"]],
    ["professional_services", ["revenue", "profit", "active_employees", "bank_balance"]],
    ["retail", ["revenue", "expenses", "profit", "bank_balance"]],
    ["Hospitality", ["revenue", "profit", "labor_cost_pct", "bank_balance"]],
    ["other", ["revenue", "profit", "labor_cost_pct", "bank_balance"]],
    ["", ["revenue", "profit", "labor_cost_pct", "bank_balance"]],
    ["toString", ["revenue", "profit", "labor_cost_pct", "bank_balance"]],
  ])("industry %j", (industry, pins) => expect(defaultPinsForIndustry(industry)).toEqual(pins));
});

describe("stored pins", () => {
  it.each([
    [null, "default"],
    ["", "default"],
    ["[]", "default"],
    ["{}", "default"],
    ['"revenue"', "default"],
    ["not json", "unreadable"],
    ['["profit","nope","revenue"]', ["profit", "nope", "revenue"]],
  ])("%j reads as %j", (text, expected) => expect(readStoredPins(text)).toEqual(expected));

  it("is written compactly", () => {
    expect(storedPinsText(["revenue", "profit", "labor_cost_pct", "bank_balance"])).toBe(
      '["revenue","profit","labor_cost_pct","bank_balance"]',
    );
  });

  const client = (stored: string | null | Error) =>
    fakeCall({ get_setting: stored instanceof Error ? new Error("Failed to get setting") : stored, save_setting: null }).call;

  it.each<[string | null | Error, string, string[] | null]>([
    [null, "trades", ["revenue", "profit", "labor_cost_pct", "bank_balance"]],
    [null, "retail", ["revenue", "expenses", "profit", "bank_balance"]],
    ["[]", "hospitality", ["revenue", "labor_cost_pct", "expenses", "bank_balance"]],
    ['["profit","x","revenue"]', "retail", ["profit", "x", "revenue"]],
    ["not json", "retail", null],
    [new Error(), "retail", null],
  ])("setting %j with industry %s loads %j", async (stored, industry, pins) => {
    const config = await loadPinnedConfig(client(stored), async () => industry);
    expect(config === null ? null : config.pinned_metrics).toEqual(pins);
    if (config) expect(config).toMatchObject({ show_benchmarks: true, show_trends: true });
  });
});

describe("customise dialog rules", () => {
  it("ticks append, unticks remove, a re-tick moves to the end", () => {
    let s = ["revenue", "profit", "labor_cost_pct"];
    s = toggleSelection(s, "revenue");
    expect(s).toEqual(["profit", "labor_cost_pct"]);
    s = toggleSelection(s, "bank_balance");
    s = toggleSelection(s, "revenue");
    expect(s).toEqual(["profit", "labor_cost_pct", "bank_balance", "revenue"]);
  });

  it.each([[2, false], [3, true], [8, true], [9, false]])("%d selected: save enabled %s", (n, ok) => {
    expect(selectionIsValid(Array.from({ length: n }, (_, i) => `m${i}`))).toBe(ok);
    expect(selectionCountText(n)).toBe(`Selected: ${n} metrics (choose 3-8)`);
  });
});
