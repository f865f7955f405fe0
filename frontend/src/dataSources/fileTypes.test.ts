import { describe, expect, it } from "vitest";
import { dropOutcome, IMPORT_HINT, importDialogOptions, NO_DROP_PATH_TEXT, unsupportedFileText } from "./fileTypes";

describe("file types", () => {
  // The kinds come from the back end's one table, through the generated declarations.
  it("the open dialog and the upload card offer the kinds the back end reads", () => {
    expect(importDialogOptions).toEqual({
      multiple: false, filters: [{ name: "Spreadsheets", extensions: ["csv", "xlsx", "xls", "txt"] }],
    });
    expect(IMPORT_HINT).toBe("Supports CSV and Excel files (.csv, .xlsx, .xls) and delimited text exports (.txt)");
  });


  it.each([
    ["ledger.csv", null],
    ["Ledger.XLSX", null],
    ["old.Xls", null],
    ["archive.tar.csv", null],
    ["Report", "Unsupported file type: .report. Use CSV or Excel files."],
    ["notes.", "Unsupported file type: .???. Use CSV or Excel files."],
    ["scan.pdf", "Unsupported file type: .pdf. Use CSV or Excel files."],
    ["data.csv.txt", null],
    ["data.txt.docx", "Unsupported file type: .docx. Use CSV or Excel files."],
  ])("%s", (name, text) => {
    expect(unsupportedFileText(name)).toBe(text);
  });

  it.each([
    [undefined, { kind: "none" }],
    [{ name: "a.csv", path: "/home/ann/a.csv" }, { kind: "import", path: "/home/ann/a.csv" }],
    [{ name: "a.csv" }, { kind: "error", text: NO_DROP_PATH_TEXT }],
    [{ name: "a.csv", path: "" }, { kind: "error", text: NO_DROP_PATH_TEXT }],
    [{ name: "a.csv", path: 7 }, { kind: "error", text: NO_DROP_PATH_TEXT }],
    // The type is checked before the path.
    [{ name: "Report", path: "/home/ann/Report" }, { kind: "error", text: "Unsupported file type: .report. Use CSV or Excel files." }],
  ])("drop of %j", (entry, outcome) => {
    expect(dropOutcome(entry)).toEqual(outcome);
  });
});
