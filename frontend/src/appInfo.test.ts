import { describe, expect, it } from "vitest";
import { productName, windowTitle } from "./appInfo";

describe("windowTitle", () => {
  it.each([
    [undefined, "Vantrel"],
    ["", "Vantrel"],
    ["   ", "Vantrel"],
    ["Dashboard", "Dashboard · Vantrel"],
  ])("%j → %s", (screen, expected) => {
    expect(windowTitle(screen as string | undefined)).toBe(expected);
  });

  it("names the product", () => {
    expect(productName).toBe("Vantrel");
  });
});
