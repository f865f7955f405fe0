import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ColumnDetection, ImportPreview } from "../ipc/commands.generated";
import { render, type Rendered } from "../test/render";
// The back end, answered here: one stored bank export, its proposals, and a normalisation that
// refuses or succeeds as the test says.
const { call } = vi.hoisted(() => ({ call: vi.fn() }));
vi.mock("../ipc/commands", () => ({ call }));

import { MappingView } from "./ImportViews";
import { useImportFlow, type ImportFlow } from "./useImportFlow";

const columns = ["Date", "Narrative", "Debit Amount", "Credit Amount", "Balance"];
const preview: ImportPreview = {
  id: "nab", filename: "NAB.csv", upload_date: "2026-03-31T00:00:00Z", row_count: 2, column_names: columns,
  sample_rows: [["03/03/2026", "EFTPOS Bunnings", "86.40", "", "18153.60"]], normalized: false, date_columns: [],
  other_sheets_with_rows: 0,
};
const proposed: Record<string, string> = {
  Date: "date", Narrative: "service", "Debit Amount": "amount", "Credit Amount": "amount", Balance: "ignore",
};
const detections: ColumnDetection[] = columns.map((c) => ({
  column_name: c, detected_role: proposed[c]!, confidence: 0.9, sample_values: [], sample_dates: [], remembered: false,
}));
const clash = 'Amount is mapped to several columns ("Debit Amount", "Credit Amount", "Balance"). Only a bank\'s ' +
  "money out and money in columns (such as Debit and Credit) may both be Amount: map the column that holds the " +
  "amounts, or that pair, and set the others to Ignore.";

let flow: ImportFlow;
function Probe() {
  flow = useImportFlow();
  return flow.shown === "mapping" ? <MappingView flow={flow} /> : null;
}

let normalize: () => Promise<unknown>;
let view: Rendered;

beforeEach(async () => {
  normalize = () => Promise.resolve({});
  call.mockReset().mockImplementation((name: string) => {
    switch (name) {
      case "get_import_preview": return Promise.resolve(preview);
      case "detect_columns": return Promise.resolve(detections);
      case "normalize_import": return normalize();
      case "get_imports": return Promise.resolve([]);
      default: return Promise.resolve(null);
    }
  });
  view = await render(<Probe />);
  await act(async () => flow.openImport("nab"));
  await act(async () => flow.mapColumns());
  expect(flow.shown).toBe("mapping");
});
afterEach(() => view.unmount());

const normalizeCalls = () => call.mock.calls.filter(([name]) => name === "normalize_import").length;

describe("the banner of a refused Confirm Mapping", () => {
  it("goes when the role on two columns is mended, and says what is left while something is", async () => {
    await act(async () => flow.setRole("Balance", "amount"));
    await act(async () => flow.setRole("Date", "ignore"));
    await act(async () => flow.confirmMapping());
    expect(flow.error).toBe(`Please map a Date column before confirming. ${clash}`);

    await act(async () => flow.setRole("Date", "date"));
    expect(flow.error).toBe(clash);
    await act(async () => flow.setRole("Balance", "ignore"));
    expect(flow.error).toBeNull();
    // Mended, it no longer follows the mapping: a new clash waits for Confirm Mapping to be said.
    await act(async () => flow.setRole("Narrative", "date"));
    expect(flow.error).toBeNull();
    expect(normalizeCalls()).toBe(0);
  });

  it("goes when the missing amount is mapped", async () => {
    await act(async () => flow.setRole("Debit Amount", "ignore"));
    await act(async () => flow.setRole("Credit Amount", "ignore"));
    await act(async () => flow.confirmMapping());
    expect(flow.error).toBe("Please map an Amount column before confirming.");
    await act(async () => flow.setRole("Credit Amount", "amount"));
    expect(flow.error).toBeNull();
  });

  it.each([
    ["what the rows hold", "None of the rows has a date in the column mapped as Date"],
    ["a storage failure", "Failed to create transaction: database or disk is full"],
  ])("a rejected Confirm Mapping (%s) stays through changes of role until dismissed or retried", async (_, text) => {
    normalize = () => Promise.reject(text);
    await act(async () => flow.confirmMapping());
    expect(flow.error).toBe(text);
    expect(flow.shown).toBe("mapping");
    await act(async () => flow.setRole("Balance", "category"));
    expect(flow.error).toBe(text);
    await act(async () => flow.dismissError());
    expect(flow.error).toBeNull();

    await act(async () => flow.confirmMapping());
    expect(flow.error).toBe(text);
    normalize = () => Promise.resolve({});
    await act(async () => flow.confirmMapping());
    expect(flow.error).toBeNull();
    expect(flow.shown).toBe("summary");
  });

  it("other failures and a dismissed refusal do not follow the mapping", async () => {
    await act(async () => flow.setRole("Date", "ignore"));
    await act(async () => flow.confirmMapping());
    await act(async () => flow.dismissError());
    await act(async () => flow.setRole("Balance", "amount"));
    expect(flow.error).toBeNull();

    await act(async () => flow.drop({ name: "scan.pdf" }));
    expect(flow.error).toBe("Unsupported file type: .pdf. Use CSV or Excel files.");
    await act(async () => flow.setRole("Date", "date"));
    expect(flow.error).toBe("Unsupported file type: .pdf. Use CSV or Excel files.");
  });
});

describe("where a refused Confirm Mapping is said", () => {
  const banner = () => document.querySelector<HTMLElement>(".import-error");

  it("the banner takes the focus on every refusal, the same words again and a rejection included", async () => {
    // The focus starts on the button the owner pressed, far below the banner.
    const confirm = () => [...document.querySelectorAll("button")].find((b) => b.textContent === "Confirm Mapping")!;
    confirm().focus();
    await act(async () => flow.setRole("Date", "ignore"));
    expect(document.activeElement).toBe(confirm());
    await act(async () => flow.confirmMapping());
    expect(banner()?.textContent).toBe("Please map a Date column before confirming.");
    expect(document.activeElement).toBe(banner());

    confirm().focus();
    await act(async () => flow.confirmMapping());
    expect(document.activeElement).toBe(banner());

    await act(async () => flow.setRole("Date", "date"));
    expect(banner()).toBeNull();
    normalize = () => Promise.reject("None of the rows has a date in the column mapped as Date");
    confirm().focus();
    await act(async () => flow.confirmMapping());
    expect(document.activeElement).toBe(banner());
    // A change of role is no refusal: the focus stays where the owner put it.
    const select = document.querySelector<HTMLSelectElement>('select[aria-label="Role of Balance"]')!;
    select.focus();
    await act(async () => flow.setRole("Balance", "category"));
    expect(document.activeElement).toBe(select);
  });
});
