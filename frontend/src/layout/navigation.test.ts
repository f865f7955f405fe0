import { describe, expect, it } from "vitest";
import { cleanName, displayNameOf, initialsOf, metadataName } from "../session/profile";
import {
  complianceBadge, dataSourceLabel, isEntryActive, isNumbersPath, modeLink, numbersEntries, restoreTarget, topEntries,
  updateBannerText,
} from "./navigation";

const top = topEntries("Kavel", "Connect Data");
const entry = (key: string) => [...Object.values(top), ...numbersEntries].find((e) => e.key === key)!;

describe("navigation active states", () => {
  it.each([
    ["dashboard", "/dashboard", true],
    ["dashboard", "/dashboard/", false],
    ["dashboard", "/dashboards", false],
    ["dashboard", "/", false],
    ["chat", "/chat", true],
    ["chat", "/chatter", true], // plain text prefix, not path segments
    ["expenses", "/know-your-numbers/expenses/vendors", true],
    ["expenses", "/know-your-numbers/expenses/bank-accounts", true],
    ["labor", "/know-your-numbers/labor-costs/payroll/r1", true],
    ["revenue", "/know-your-numbers/expenses", false],
    ["metrics", "/know-your-numbers/benchmarks", true],
    ["data", "/data-sources", true],
    ["wardel", "/wardel", true],
    ["settings", "/settings", true],
    ["settings", "/account", false],
  ])("%s on %s → %s", (key, path, active) => expect(isEntryActive(entry(key), path)).toBe(active));

  it("opens the numbers group on its paths only", () => {
    expect(isNumbersPath("/know-your-numbers/expenses/vendors")).toBe(true);
    expect(isNumbersPath("/settings")).toBe(false);
  });

  it("labels the assistant entry with its name, Kavel by default", () => {
    expect(topEntries("Ada", "x").chat.label).toBe("Ada");
    expect(topEntries("", "x").chat.label).toBe("Kavel");
  });
});

describe("data-source label", () => {
  const x = { tenant_id: "t", tenant_name: "Acme", organization_id: null };
  const q = { realm_id: "r", company_name: "QuickBooks Company" };
  it.each([[x, q, "Xero"], [x, null, "Xero"], [null, q, "QuickBooks"], [null, null, "Connect Data"]])(
    "%j %j → %s", (xero, qbo, label) => expect(dataSourceLabel(xero, qbo)).toBe(label));
});

describe("compliance badge", () => {
  const stats = (expired: number, very: number, soon = 0) =>
    ({ total_documents: 9, expired, expiring_very_soon: very, expiring_soon: soon, compliance_score: 0 });
  it.each([
    [stats(1, 2), { count: 3, tone: "red" }],
    [stats(0, 2), { count: 2, tone: "amber" }],
    [stats(3, 0), { count: 3, tone: "red" }],
    [stats(0, 0, 5), null],
    [null, null],
  ])("%j → %j", (s, badge) => expect(complianceBadge(s)).toEqual(badge));
});

describe("route memory", () => {
  it.each([
    ["/", "/know-your-numbers/cash-flow", "/know-your-numbers/cash-flow"],
    ["/", null, "/dashboard"],
    ["/", "/", "/dashboard"],
    ["/settings", "/chat", null],
  ])("opening at %s with %j → %j", (path, stored, target) => expect(restoreTarget(path, stored)).toBe(target));
});

describe("texts", () => {
  it("update banner", () => {
    expect(updateBannerText("0.2.0")).toBe("A new version (v0.2.0) is available.");
    expect(updateBannerText("")).toBe("A new version is available.");
    expect(updateBannerText(null)).toBe("A new version is available.");
  });
  it("mode link", () => {
    expect(modeLink("local")).toEqual({ label: "Private Mode", color: "#6B8F71", local: true });
    expect(modeLink("cloud")).toEqual({ label: "Cloud Mode", color: "#7BA3C9", local: false });
    expect(modeLink("anything")?.label).toBe("Cloud Mode");
    expect(modeLink("")).toBeNull();
    expect(modeLink(null)).toBeNull();
  });
});

describe("initials and names", () => {
  it.each([
    ["Mary Jane Watson", null, "MJ"],
    ["ada  lovelace", null, "AL"],
    ["Plato", "p@example.com", "P"],
    [" leading blank", null, "LB"],
    [null, "zoe@example.com", "Z"],
    [null, null, "?"],
  ])("%j / %j → %s", (name, email, initials) => expect(initialsOf(name, email)).toBe(initials));

  it.each([
    [{ user_metadata: { full_name: "Ann Lee", name: "Ann" } }, "Ann Lee"],
    [{ user_metadata: { full_name: "", name: "Ann" } }, "Ann"],
    [{ user_metadata: {} }, null],
    [null, null],
  ])("metadata name of %j → %j", (user, name) => expect(metadataName(user)).toBe(name));

  it.each([["Ann", null, "Ann"], [null, "a@b.c", "a@b.c"], [null, null, "User"]])(
    "display name %j %j → %s", (n, e, d) => expect(displayNameOf(n, e)).toBe(d));

  it.each([["  Jo  ", "Jo"], [" J ", null], ["J", null], ["", null], ["Ann Lee", "Ann Lee"]])(
    "name %j → %j", (text, saved) => expect(cleanName(text)).toBe(saved));
});
