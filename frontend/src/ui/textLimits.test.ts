import { describe, expect, it } from "vitest";
import { LINE_CHARS, NOTE_CHARS, textChars, textLimits, tooLongText } from "./textLimits";

describe("text limits", () => {
  // Characters as the back end counts them: code points, so the page never lets through what the
  // command refuses, nor refuses what it takes.
  it.each([
    ["", 0],
    ["Harbour Cafe", 12],
    ["Café", 4],
    ["😀", 1],
    ["Tane Walker — Gasfitter", 23],
  ])("%j holds %i characters", (text, chars) => {
    expect(textChars(text)).toBe(chars);
  });

  it.each([
    ["a".repeat(LINE_CHARS), LINE_CHARS, null],
    ["😀".repeat(LINE_CHARS), LINE_CHARS, null],
    ["a".repeat(LINE_CHARS + 1), LINE_CHARS, "Vendor Name must be at most 200 characters."],
    ["é".repeat(LINE_CHARS + 1), LINE_CHARS, "Vendor Name must be at most 200 characters."],
    ["n".repeat(NOTE_CHARS), NOTE_CHARS, null],
    ["n".repeat(NOTE_CHARS + 1), NOTE_CHARS, "Vendor Name must be at most 5000 characters."],
  ])("a text of %#: %j", (text, limit, reason) => {
    expect(tooLongText("Vendor Name", text, limit)).toBe(reason);
  });

  it("gives each field's reason by its label, and all of them in the form's order", () => {
    const limits = textLimits([
      ["Vendor Name", "x".repeat(201)],
      ["Email", "accounts@coastalpipe.com.au"],
      ["Address", "y".repeat(5001), NOTE_CHARS],
    ]);
    expect(limits.of("Vendor Name")).toBe("Vendor Name must be at most 200 characters.");
    expect(limits.of("Email")).toBeNull();
    expect(limits.problems).toEqual(["Vendor Name must be at most 200 characters.", "Address must be at most 5000 characters."]);
  });
});
