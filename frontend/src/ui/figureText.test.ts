import { describe, expect, it } from "vitest";
import { shortFigure } from "./figureText";

describe("shortFigure", () => {
  it.each([
    ["-$380,665.42", "-$380.7k"],
    ["$16,257.80", "$16.3k"],
    ["$1,234.568", "$1.2k"],
    ["$999.99", null],
    ["$1,000.00", "$1k"],
    ["$2,500,000.00", "$2.5M"],
    ["-$1,250,000,000.00", "-$1.3B"],
    ["$12345.67", "$12.3k"],
    ["+$4,900.00", "+$4.9k"],
    ["1,204 transactions", "1.2k transactions"],
    ["66.7%", null],
    ["-967.8%", null],
    ["12,345.6%", "12.3k%"],
    ["Materials", null],
    ["", null],
  ])("%s gives %s", (text, short) => {
    expect(shortFigure(text)).toBe(short);
  });
});
