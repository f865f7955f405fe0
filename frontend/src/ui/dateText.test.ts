import { describe, expect, it } from "vitest";
import { readDateText, showDateText } from "./dateText";

describe("typed dates", () => {
  it.each([
    ["2025-06-05", "2025-06-05"],
    ["5/6/2025", "2025-06-05"],
    ["05.06.2025", "2025-06-05"],
    [" 29-02-2024 ", "2024-02-29"],
    ["2025/6/5", "2025-06-05"],
    ["29/02/2025", null],
    ["31/04/2025", null],
    ["6/5/25", null],
    ["tomorrow", null],
    ["", null],
  ])("%j reads as %j", (text, want) => expect(readDateText(text)).toBe(want));

  it("shows stored dates day first", () => {
    expect(showDateText("2025-06-05")).toBe("05/06/2025");
    expect(showDateText("")).toBe("");
  });
});
