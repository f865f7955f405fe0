import { describe, expect, it } from "vitest";
import {
  actionList, byExpiryDay, byExpiryMonth, chooseType, createInput, daysLeft, daysLeftText, emptyFields, exportFileName,
  expiryAfter, expiryDateProblem, fieldsOf, fileSizeText, monthSplit, mostUrgentStatus, previewChips, scoreTone, showingText,
  statusLook, typeOptions, updateInput, visibleDocuments,
  type ComplianceCategory, type ComplianceDocument, type SortKey,
} from "./model";

function doc(name: string, over: Partial<ComplianceDocument> = {}): ComplianceDocument {
  return {
    id: name, user_id: "b1", name, category: "staff", subcategory: null, issuing_authority: null, document_number: null,
    holder_name: null, issue_date: null, expiry_date: null, status: "no_expiry", file_path: null, file_name: null,
    file_size: null, file_type: null, notes: null, reminder_days: null, created_at: "", updated_at: "", ...over,
  };
}

const row = (category: string, subcategory: string, months: number | null): ComplianceCategory => ({
  id: subcategory, category, subcategory, industry: null, description: null, typical_validity_months: months,
  is_custom: false, created_at: "",
});

describe("the list view", () => {
  // Back-end order: expiry ascending, undated last.
  const docs = [
    doc("b", { expiry_date: "2025-01-01", status: "expired" }),
    doc("a", { expiry_date: "2025-06-01", status: "valid", category: "business" }),
    doc("C", { expiry_date: "2025-06-01", status: "valid", holder_name: "Ann Lee" }),
    doc("d", { status: "no_expiry", notes: "Kept in the SAFE" }),
    doc("e", { status: "weird" }),
  ];
  const names = (list: ComplianceDocument[]) => list.map((d) => d.name);

  it.each<[SortKey, string[]]>([
    ["expiry_asc", ["b", "a", "C", "d", "e"]],
    ["expiry_desc", ["a", "C", "b", "d", "e"]],
    ["name_asc", ["a", "b", "C", "d", "e"]],
    ["name_desc", ["e", "d", "C", "b", "a"]],
    ["status", ["b", "a", "C", "d", "e"]],
  ])("sorts by %s, keeping equal documents in order", (sort, want) => {
    expect(names(visibleDocuments(docs, "", "all", sort))).toEqual(want);
  });

  it.each([
    ["", "business", ["a"]],
    ["ann", "all", ["C"]],
    ["safe", "all", ["d"]],
    ["   ", "all", ["b", "a", "C", "d", "e"]],
    // The text itself is not trimmed: a trailing space must match too.
    ["lee ", "all", []],
    ["ann", "business", []],
  ])("search %j in %s", (search, category, want) => {
    expect(names(visibleDocuments(docs, search, category, "expiry_asc"))).toEqual(want);
  });

  it("does not reorder the caller's list", () => {
    const before = names(docs);
    visibleDocuments(docs, "", "all", "name_desc");
    expect(names(docs)).toEqual(before);
  });

  it("lists at most five documents that need action, in list order", () => {
    const many = ["expired", "valid", "expiring_very_soon", "expiring_soon", "expired", "expired", "expired", "expired"]
      .map((status, i) => doc(`d${i}`, { status }));
    expect(names(actionList(many))).toEqual(["d0", "d2", "d4", "d5", "d6"]);
  });

  it.each([
    [1, 1, "Showing 1 of 1 document"],
    [0, 2, "Showing 0 of 2 documents"],
  ])("showing %i of %i", (shown, total, text) => expect(showingText(shown, total)).toBe(text));
});

describe("texts and colours", () => {
  it.each([
    ["valid", "Valid", "#10b981"],
    ["expiring_soon", "Expiring Soon", "#f59e0b"],
    ["expiring_very_soon", "Expiring Very Soon", "#ea580c"],
    ["expired", "Expired", "#ef4444"],
    ["no_expiry", "No Expiry", "#6b7280"],
    ["archived", "archived", "#6b7280"],
  ])("status %s", (status, label, color) => {
    expect(statusLook(status)).toEqual({ label, color, background: `${color}15` });
  });

  const today = new Date(2025, 5, 5, 23, 30);
  it.each([
    ["2025-06-05", 0, "Expires today"],
    ["2025-06-06", 1, "1 day left"],
    ["2025-09-03", 90, "90 days left"],
    ["2025-09-04", 91, null],
    ["2025-06-04", -1, "Expired 1 day ago"],
    ["2024-06-05", -365, "Expired 365 days ago"],
    // Across the southern-hemisphere daylight-saving change.
    ["2025-10-06", 123, null],
  ])("days left to %s", (expiry, days, text) => {
    expect(daysLeft(expiry, today)).toBe(days);
    expect(daysLeftText(days)).toBe(text);
  });

  it.each([
    [null, null],
    [0, null],
    [512, "1 KB"],
    [1048576, "1024 KB"],
    [1048577, "1.0 MB"],
    [5 * 1048576 + 300000, "5.3 MB"],
  ])("file size %s", (bytes, text) => expect(fileSizeText(bytes)).toBe(text));

  it.each([
    [100, "green"],
    [80, "green"],
    [79.9, "amber"],
    [50, "amber"],
    [49.9, "red"],
  ] as const)("score %d is %s", (score, tone) => expect(scoreTone(score)).toBe(tone));

  it("names the export by the UTC date", () => {
    expect(exportFileName(new Date(Date.UTC(2025, 0, 31, 23, 59)))).toBe("wardel-export-2025-01-31.csv");
  });

  it("previews eight types and counts the others", () => {
    const rows = (n: number) => Array.from({ length: n }, (_, i) => row("staff", `t${i}`, null));
    expect(previewChips(rows(8))).toEqual({ chips: rows(8).map((r) => r.subcategory), more: 0 });
    expect(previewChips(rows(9)).more).toBe(1);
  });
});

describe("the calendar", () => {
  it("groups by the exact expiry text, so a one-digit month never matches a day", () => {
    const days = byExpiryDay([doc("a", { expiry_date: "2025-06-05" }), doc("b", { expiry_date: "2025-6-5" }), doc("c")]);
    expect([...days.keys()]).toEqual(["2025-06-05", "2025-6-5"]);
  });

  it("groups by month, leaving out an expiry that is no date", () => {
    const months = byExpiryMonth([
      doc("a", { expiry_date: "2025-06-05" }), doc("b", { expiry_date: "2025-06-30" }),
      doc("c", { expiry_date: "2025-02-31" }), doc("d", { expiry_date: "soon" }), doc("e"),
    ]);
    expect([...months].map(([key, docs]) => [key, docs.map((d) => d.id)])).toEqual([["2025-06", ["a", "b"]]]);
  });

  it.each([
    [["valid", "expiring_soon"], "expiring_soon"],
    [["expiring_very_soon", "expired"], "expired"],
    [["no_expiry"], "valid"],
  ])("most urgent of %j", (statuses, want) => {
    expect(mostUrgentStatus(statuses.map((status, i) => doc(String(i), { status })))).toBe(want);
  });

  it("splits a month by urgency", () => {
    const statuses = ["expired", "valid", "expiring_soon", "weird", "expiring_very_soon", "expired"];
    expect(monthSplit(statuses.map((status, i) => doc(String(i), { status })))).toEqual([2, 1, 1, 2]);
  });
});

describe("the document dialog", () => {
  // [issued, expires] -> the reason at the expiry field, as the document commands refuse it.
  it.each([
    ["2024-03-01", "2025-03-01", null],
    ["2025-03-01", "2025-03-01", null],
    ["2025-03-02", "2025-03-01", "The document expires before it was issued"],
    ["2025-01-01", "2024-12-31", "The document expires before it was issued"],
    ["", "2025-03-01", null],
    ["2025-03-01", "", null],
    ["2025-02-31", "2025-01-01", null],
  ])("issued %s, expires %s", (issue_date, expiry_date, reason) => {
    expect(expiryDateProblem({ issue_date, expiry_date })).toBe(reason);
  });

  const catalogue = [row("staff", "RSA Certificate", 60), row("staff", "White Card", null), row("business", "ABN", 12)];

  it.each([
    ["2024-02-29", 12, "2025-03-01"],
    ["2025-01-31", 1, "2025-03-03"],
    ["2025-06-05", 60, "2030-06-05"],
    ["bad", 12, null],
    ["2025-02-31", 12, null],
  ])("%s plus %i months", (issue, months, want) => expect(expiryAfter(issue, months)).toBe(want));

  it.each([
    // [name, previous type, issue, expiry] -> chosen type -> [name, expiry]
    ["", "", "2025-06-05", "", "RSA Certificate", "RSA Certificate", "2030-06-05"],
    ["White Card", "White Card", "2025-06-05", "", "RSA Certificate", "RSA Certificate", "2030-06-05"],
    ["Ann's card", "", "2025-06-05", "", "RSA Certificate", "Ann's card", "2030-06-05"],
    ["", "", "", "", "RSA Certificate", "RSA Certificate", ""],
    ["", "", "2025-06-05", "2026-01-01", "RSA Certificate", "RSA Certificate", "2026-01-01"],
    ["", "", "2025-06-05", "", "White Card", "White Card", ""],
    // A business type chosen under staff proposes nothing.
    ["", "", "2025-06-05", "", "ABN", "ABN", ""],
    // A custom type typed letter by letter: the name follows it.
    ["Asbestos", "Asbestos", "2025-06-05", "", "Asbestos Removal", "Asbestos Removal", ""],
  ])("name %j, type %j, issue %j, expiry %j; choose %j", (name, previous, issue, expiry, type, wantName, wantExpiry) => {
    const fields = { ...emptyFields(), name, subcategory: previous, issue_date: issue, expiry_date: expiry };
    const next = chooseType(fields, type, catalogue);
    expect([next.subcategory, next.name, next.expiry_date]).toEqual([type, wantName, wantExpiry]);
  });

  it.each([
    ["staff", "", ["RSA Certificate", "White Card"]],
    ["staff", "White Card", ["RSA Certificate", "White Card"]],
    // A stored type the list lacks (custom, or of another trade) is shown, first.
    ["staff", "Liquor Licence", ["Liquor Licence", "RSA Certificate", "White Card"]],
    ["equipment", "", []],
  ])("types under %s with %j stored", (category, stored, want) => {
    expect(typeOptions(catalogue, category, stored)).toEqual(want);
  });

  it("sends only the fields that are filled, with the name trimmed", () => {
    const fields = { ...emptyFields(), name: "  RSA  ", holder_name: "Ann", expiry_date: "2026-01-01" };
    expect(createInput("b1", fields, null)).toEqual({
      user_id: "b1", name: "RSA", category: "staff", holder_name: "Ann", expiry_date: "2026-01-01", reminder_days: "90,30,14,7",
    });
    expect(createInput("b1", fields, { name: "a.pdf", type: "application/pdf" })).toMatchObject({
      file_name: "a.pdf", file_type: "application/pdf",
    });
    // Emptying a field in an edit leaves the stored value alone.
    const edited = { ...fieldsOf(doc("x", { notes: "old", expiry_date: "2025-01-01" })), notes: "", expiry_date: "" };
    expect(updateInput("x", edited)).toEqual({ id: "x", name: "x", category: "staff", reminder_days: "90,30,14,7" });
  });
});
