import { describe, expect, it } from "vitest";
import { datePreview, datePreviewText, sheetCellText } from "./datePreviews";
import { exampleRowText } from "./importSummary";
import { columnOfRole } from "./mappingCheck";

describe("dates in the mapping preview", () => {
  it.each([
    [["Date", "Amount"], { Date: "date", Amount: "amount" }, 0],
    // Normalisation reads the last column mapped to a role.
    [["Posted", "Value date", "Amount"], { Posted: "date", "Value date": "date" }, 1],
    [["Date"], { Date: "ignore" }, -1],
    [["Date"], {}, -1],
  ])("%j mapped %j reads dates from column %i", (columns, mapping, index) => {
    expect(columnOfRole(columns, mapping, "date")).toBe(index);
  });

  const detection = { sample_dates: ["2026-12-02", null, "2026-12-08", null] };
  it.each([
    [0, "02/12/2026", { kind: "date", stored: "2026-12-02", from: "02/12/2026" }],
    [2, "2026-12-08", { kind: "date", stored: "2026-12-08", from: null }],
    [1, "(995.50)", { kind: "none", from: "(995.50)" }],
    [3, "  ", { kind: "none", from: null }],
    [9, "02/12/2026", { kind: "none", from: "02/12/2026" }],
  ])("row %i holding %j", (row, cell, preview) => {
    expect(datePreview(detection, row, cell)).toEqual(preview);
  });
});

describe("a workbook's date cells", () => {
  it.each([
    // A workbook's date cells show as the sheet shows them, wherever a cell of the file is shown.
    ["46027", [0], "05/01/2026"],
    ["46027.75", [0], "05/01/2026"],
    ["45292", [0], "01/01/2024"],
    ["59", [0], "28/02/1900"],
    ["61", [0], "01/03/1900"],
    ["60", [0], "60"],
    ["46027", [1], "46027"],
    ["46027", [], "46027"],
    ["January 2026", [0], "January 2026"],
    ["-5", [0], "-5"],
  ])("sheet cell %s in date columns %j reads %s", (text, dateColumns, shown) => {
    expect(sheetCellText(text, 0, dateColumns)).toBe(shown);
  });

  it("shows the dates the preview will store in the short form, and the sheet's own text where it differs", () => {
    expect(datePreviewText({ kind: "date", stored: "2026-01-05", from: "46027" }, 0, [0])).toEqual({ stored: "05/01/2026", from: null });
    expect(datePreviewText({ kind: "date", stored: "2026-01-05", from: "2026-01-05 10:15 AEDT" }, 0, [])).toEqual(
      { stored: "05/01/2026", from: "2026-01-05 10:15 AEDT" });
    expect(datePreviewText({ kind: "date", stored: "2026-01-05", from: "05/01/2026" }, 0, [])).toEqual({ stored: "05/01/2026", from: null });
    expect(datePreviewText({ kind: "none", from: "TOTAL" }, 0, [0])).toEqual({ stored: null, from: "TOTAL" });
    expect(exampleRowText(["46027", "Tea", ""], { dateColumns: [0] })).toBe("“05/01/2026 · Tea”");
  });
});
