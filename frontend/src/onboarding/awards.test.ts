import { describe, expect, it } from "vitest";
import { awardCatalogue, awardCategoryToIndustry, findAward, industryForAward, otherAwardId, searchAwards } from "./awards";
import { supportedCountries } from "./countries";

describe("award catalogue", () => {
  it("has 155 entries with distinct ids and short names, MA codes between 1 and 157", () => {
    expect(awardCatalogue).toHaveLength(155);
    expect(new Set(awardCatalogue.map((a) => a.id)).size).toBe(155);
    expect(new Set(awardCatalogue.map((a) => a.shortName)).size).toBe(155);
    for (const a of awardCatalogue) {
      expect(a.id).toMatch(/^MA\d{6}$/);
      expect(a.name).toMatch(/ (2010|2015|2016|2018|2020)$/);
      expect(a.name).not.toMatch(/ - /); // dashes in titles are em dashes
    }
    const codes = awardCatalogue.map((a) => Number(a.id.slice(2)));
    expect([Math.min(...codes), Math.max(...codes)]).toEqual([1, 157]);
  });

  it("counts its categories in order of first occurrence", () => {
    const counts = new Map<string, number>();
    for (const a of awardCatalogue) counts.set(a.category, (counts.get(a.category) ?? 0) + 1);
    expect([...counts]).toEqual([
      ["Professional Services", 17], ["Healthcare", 13], ["Transport", 17], ["Hospitality", 6],
      ["Manufacturing", 22], ["Other", 52], ["Trades & Construction", 7], ["Mining", 7], ["Retail", 5], ["Education", 9],
    ]);
  });

  it("keeps catalogue order and the telling rows' titles", () => {
    expect(awardCatalogue.slice(0, 3).map((a) => a.id)).toEqual(["MA000139", "MA000115", "MA000018"]);
    expect(awardCatalogue[154]).toEqual({ id: "MA000044", shortName: "Wool Storage & Testing", category: "Other", name: "Wool Storage, Sampling and Testing Award 2020" });
    expect(Object.fromEntries(
      ["MA000002", "MA000003", "MA000004", "MA000009", "MA000018", "MA000020", "MA000048", "MA000006", "MA000007",
        "MA000100", "MA000126", "MA000131", "MA000147", "MA000152", "MA000157"].map((id) => [id, findAward(id)?.name]),
    )).toEqual({
      MA000002: "Clerks — Private Sector Award 2020",
      MA000003: "Fast Food Industry Award 2020",
      MA000004: "General Retail Industry Award 2020",
      MA000009: "Hospitality Industry (General) Award 2020",
      MA000018: "Aged Care Award 2010",
      MA000020: "Building and Construction General On-site Award 2020",
      MA000048: "Airline Operations — Ground Staff Award 2020",
      MA000006: "Higher Education Industry — Academic Staff — Award 2020",
      MA000007: "Higher Education Industry — General Staff — Award 2020",
      MA000100: "Social, Community, Home Care and Disability Services Industry Award 2010",
      MA000126: "Printing Industry — Herald & Weekly Times — Production Award 2015",
      MA000131: "Nurses (ANMF — Victorian Local Government) Award 2015",
      MA000147: "Australian Broadcasting Corporation Enterprise Award 2016",
      MA000152: "Victorian Government Schools — Early Childhood — Award 2016",
      MA000157: "Health Professionals, Medical Scientists and Support Services (Victoria) State Reference Public Sector Award 2018",
    });
    // Only the telling rows carry em dashes.
    expect(awardCatalogue.filter((a) => a.name.includes("—")).map((a) => a.id).sort()).toEqual(
      ["MA000002", "MA000006", "MA000007", "MA000048", "MA000126", "MA000131", "MA000152"],
    );
  });

  it.each(["__other__", otherAwardId, "", "ma000009", "MA000037"])("looking up %j finds nothing", (id) => {
    expect(findAward(id)).toBeUndefined();
  });

  it.each([
    ["Hospitality", "hospitality"],
    ["Trades & Construction", "trades"],
    ["Professional Services", "professional_services"],
    ["Retail", "retail"],
    ["Healthcare", "healthcare"],
    ["Other", "other"],
    ["Mining", "mining"],
    ["hospitality", "hospitality"],
    ["RETAIL", "retail"],
  ])("category %s gives industry %s", (category, industry) => expect(awardCategoryToIndustry(category)).toBe(industry));

  it.each([
    ["", "Other"], [otherAwardId, "Other"], ["MA000009", "hospitality"], ["MA000036", "trades"],
    ["MA000002", "professional_services"], ["MA000004", "retail"], ["MA000018", "healthcare"], ["MA999999", "Other"],
  ])("award %j leads to industry %s", (id, industry) => expect(industryForAward(id)).toBe(industry));
});

describe("award search", () => {
  it.each([
    ["", 155],
    ["   ", 155],
    [" aged", 0],
    ["aged", 1],
    ["AGED", 1],
    ["MA000009", 1],
    ["ma000009", 1],
    ["zzz", 0],
  ])("%j finds %d", (query, n) => expect(searchAwards(query)).toHaveLength(n));

  it("keeps catalogue order and matches full names", () => {
    expect(searchAwards("hospitality").map((a) => a.id)).toEqual(["MA000009"]);
    expect(searchAwards("nurses").map((a) => a.id)).toEqual(["MA000131", "MA000034", "MA000125"]);
  });
});

describe("supported countries", () => {
  it("are Australia then New Zealand with their flags", () => {
    expect(supportedCountries).toEqual([
      { code: "AU", name: "Australia", emoji: "🇦🇺" },
      { code: "NZ", name: "New Zealand", emoji: "🇳🇿" },
    ]);
  });
});
