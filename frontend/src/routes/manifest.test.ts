import { describe, expect, it } from "vitest";
import { legacyRedirects, numbersNav, paths, signedInScreens } from "./manifest";

const routed = new Set(signedInScreens.map((s) => `/${s.path}`));
const signedOutOnly = new Set(["login", "signup", "emailConfirmation", "forgotPassword", "resetPassword", "onboarding"]);

describe("route manifest", () => {
  it.each(Object.entries(paths).filter(([key]) => !signedOutOnly.has(key)))("%s (%s) has a screen", (_, path) => {
    expect(routed.has(path)).toBe(true);
  });

  it("lists each screen once", () => {
    expect(routed.size).toBe(signedInScreens.length);
  });

  it("leads every sidebar entry and old path to a screen", () => {
    for (const entry of numbersNav) expect(routed.has(paths[entry.path])).toBe(true);
    for (const [, to] of legacyRedirects) expect(routed.has(to)).toBe(true);
  });

  it("loads every screen as a component", async () => {
    const screens = await Promise.all(signedInScreens.map((s) => s.load()));
    for (const screen of screens) expect(typeof screen).toBe("function");
  }, 60_000); // the first run compiles every screen
});
