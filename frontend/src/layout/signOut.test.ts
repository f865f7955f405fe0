import { describe, expect, it } from "vitest";
import { signOutAndClear, type SignOutSteps } from "./signOut";

function steps(failAt?: string) {
  const log: string[] = [];
  const step = (name: string) => async () => {
    log.push(name);
    if (name === failAt) throw `${name} failed`;
  };
  const s: SignOutSteps = {
    clearLocalData: step("sign_out_clear_all_data"),
    forgetRoute: () => void log.push("forget route"),
    endSession: step("signOutSession"),
    reload: () => void log.push("reload"),
  };
  return { s, log };
}

describe("signOutAndClear", () => {
  it.each([
    [undefined, ["busy", "sign_out_clear_all_data", "forget route", "signOutSession", "reload"]],
    ["sign_out_clear_all_data", ["busy", "sign_out_clear_all_data", "idle"]],
    ["signOutSession", ["busy", "sign_out_clear_all_data", "forget route", "signOutSession", "idle"]],
  ])("failing at %s runs %j", async (failAt, expected) => {
    const { s, log } = steps(failAt);
    await signOutAndClear((busy) => log.push(busy ? "busy" : "idle"), s);
    expect(log).toEqual(expected);
  });

  it("removes the remembered route in the app's own steps", async () => {
    localStorage.setItem("vantrel_last_route", "/settings");
    const { s } = steps("signOutSession");
    await signOutAndClear(() => {}, { ...s, forgetRoute: () => localStorage.removeItem("vantrel_last_route") });
    expect(localStorage.getItem("vantrel_last_route")).toBeNull();
  });
});
