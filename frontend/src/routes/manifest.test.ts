import { describe, expect, it } from "vitest";
import { signedInScreens } from "./manifest";
import { legacyRedirects, numbersNav, paths } from "../lib/paths";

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

  // One at a time: the test runner's module loader can fail when two screens import the same
  // library at the same moment, which is not what this test is about.
  it("loads every screen as a component", async () => {
    for (const s of signedInScreens) expect(typeof (await s.load())).toBe("function");
  }, 60_000); // the first run compiles every screen
});
