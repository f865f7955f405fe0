import { beforeAll, describe, expect, it } from "vitest";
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

  describe("loaders", () => {
    // Loaded once before the cases, one at a time (the test runner's module loader can fail
    // when two screens import the same library at the same moment, which is not what this test
    // is about). The first import compiles each screen with its libraries: seconds alone, far
    // more on a machine whose every core is busy, so it has a bound of its own rather than a
    // case's. A loader that fails is kept as its failure and fails its own case.
    const loaded = new Map<string, unknown>();
    beforeAll(async () => {
      for (const s of signedInScreens) loaded.set(s.path, await s.load().catch((e: unknown) => e));
    }, 300_000);

    it.each(signedInScreens.map((s) => s.path))("%s loads as a component", (path) => {
      expect(typeof loaded.get(path)).toBe("function");
    });
  });
});
