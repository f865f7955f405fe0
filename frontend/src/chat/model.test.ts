import { describe, expect, it } from "vitest";
import { contextLine, contextWords } from "../assistants/contextWords";
import {
  ERROR_ROLE, emptyGreeting, fromStored, historyWindow, informedBy, keychainNotice, modeLine,
  packsMissingNote, rejectionText, separatorBefore,
  type DisplayedMessage,
} from "./model";

const numbered = (count: number): DisplayedMessage[] =>
  Array.from({ length: count }, (_, i) => ({
    id: String(i),
    role: i % 2 === 0 ? "user" : "assistant",
    content: `m${i}`,
  }));

describe("historyWindow", () => {
  it.each([
    ["cloud", 40, 30, "m10"],
    [null, 40, 30, "m10"],
    ["something", 40, 30, "m10"],
    ["local", 40, 10, "m30"],
    ["local", 4, 4, "m0"],
  ])("mode %s with %i messages sends %i, oldest %s", (mode, count, sent, oldest) => {
    const window = historyWindow(numbered(count), mode);
    expect(window).toHaveLength(sent);
    expect(window[0].content).toBe(oldest);
    expect(window[window.length - 1].content).toBe(`m${count - 1}`);
  });

  it("leaves out error bubbles, empty answers and the questions they failed, and keeps only role and content", () => {
    const messages: DisplayedMessage[] = [
      { id: "1", role: "user", content: "first", createdAt: "2026-01-01T00:00:00Z" },
      { id: "2", role: "assistant", content: "Network error: down", error: true },
      { id: "3", role: "assistant", content: "" },
      { id: "4", role: "user", content: "again" },
      { id: "5", role: "assistant", content: "", streaming: true },
    ];
    expect(historyWindow(messages, "local")).toEqual([{ role: "user", content: "again" }]);
  });

  const turns = (roles: string) =>
    [...roles].map((r, i): DisplayedMessage => (r === "e"
      ? { id: String(i), role: "assistant", content: "OpenAI refused the API key.", error: true }
      : { id: String(i), role: r === "u" ? "user" : "assistant", content: `${r}${i}` }));
  it.each([
    // u: question, a: answer, e: a failed answer; the last question is the one being asked.
    ["uaueu", ["u0", "a1", "u4"]],
    ["ueueueu", ["u6"]],
    ["uauaeu", ["u0", "a1", "u2", "a3", "u5"]],
    ["uaeuau", ["u0", "a1", "u3", "a4", "u5"]],
    ["u", ["u0"]],
  ])("%s sends %j: never two questions in a row", (roles, sent) => {
    const window = historyWindow(turns(roles), "cloud");
    expect(window.map((m) => m.content)).toEqual(sent);
    window.forEach((m, i) => expect(m.role === "user" && window[i + 1]?.role === "user").toBe(false));
  });
});

describe("separators", () => {
  const at = (iso?: string): DisplayedMessage => ({ id: iso ?? "x", role: "user", content: "x", createdAt: iso });

  it.each([
    ["2026-01-05T08:00:00", "2026-01-05T11:59:59", false],
    ["2026-01-05T08:00:00", "2026-01-05T12:00:00", true],
    ["2026-01-05T08:00:00", undefined, false],
    [undefined, "2026-01-05T12:00:00", false],
  ])("%s then %s: separator %s", (before, after, shown) => {
    expect(separatorBefore(at(before), at(after)) !== null).toBe(shown);
  });

  it("is nothing before the first message", () => {
    expect(separatorBefore(undefined, at("2026-01-05T12:00:00"))).toBeNull();
  });
});

describe("mode line", () => {
  const sent = (provider: string) =>
    `Your questions, the recent conversation and a summary of your records go to ${provider} (not used for training). Your API key is kept in your desktop's keyring.`;
  it.each([
    ["local", null, { badge: "Private Mode", text: "All processing on this device" }],
    ["cloud", "anthropic", { badge: "Cloud Mode", text: sent("Anthropic") }],
    ["cloud", null, { badge: "Cloud Mode", text: sent("OpenAI") }],
    // Never chosen: nothing is called Cloud Mode, since nothing is sent anywhere.
    [null, "anthropic", null],
  ])("mode %s, provider %s", (mode, provider, line) => {
    expect(modeLine(mode, provider, "your desktop's keyring")).toEqual(line);
  });

  const coverage = (tx: number, txListed: number, cu: number, cuListed: number, first: string | null, last: string | null) => ({
    transactions_total: tx, transactions_listed: txListed, customers_total: cu, customers_listed: cuListed,
    first_date: first, last_date: last,
  });
  it.each([
    ["nothing", coverage(0, 0, 0, 0, null, null), "", "Analysis informed by: Financial Intelligence Framework, Industry Benchmarks, no business records yet"],
    ["a year, more than listed", coverage(602, 200, 20, 20, "2025-01-02", "2025-12-28"),
      "the 200 most recent of 602 transactions | 20 customers | totals over 12 months",
      "Analysis informed by: Financial Intelligence Framework, Industry Benchmarks, the 200 most recent of 602 transactions, 20 customers, totals over 12 months"],
    ["all listed", coverage(1, 1, 150, 100, "2025-03-01", "2025-03-01"),
      "1 transaction | the 100 largest of 150 customers | totals over 1 month",
      "Analysis informed by: Financial Intelligence Framework, Industry Benchmarks, 1 transaction, the 100 largest of 150 customers, totals over 1 month"],
    ["customers only", coverage(0, 0, 3, 3, null, null), "no transactions | 3 customers",
      "Analysis informed by: Financial Intelligence Framework, Industry Benchmarks, no transactions, 3 customers"],
    ["thousands", coverage(12345, 200, 1, 1, "2024-01-01", "2024-02-01"),
      "the 200 most recent of 12,345 transactions | 1 customer | totals over 1 month",
      "Analysis informed by: Financial Intelligence Framework, Industry Benchmarks, the 200 most recent of 12,345 transactions, 1 customer, totals over 1 month"],
  ])("says what goes with a question: %s", (_, c, line, note) => {
    const words = contextWords(c);
    expect(contextLine(words)).toBe(line);
    expect(informedBy(words, ["core", "benchmarks/trades"])).toBe(note);
  });

  // the packs the back end says went with the question → the frameworks the note names
  it.each([
    [["core", "health_scoring"], "Financial Intelligence Framework, Health Scoring Framework"],
    [["core", "profitability", "cashflow", "revenue", "concentration", "health_scoring"],
      "Financial Intelligence Framework, Profitability Framework, Cash Flow Framework, Revenue Framework, Customer Concentration Framework, Health Scoring Framework"],
    // The core pack failed to load: only what went is named.
    [["revenue"], "Revenue Framework"],
    [["core", "benchmarks/retail"], "Financial Intelligence Framework, Industry Benchmarks"],
    [["core", "new_pack"], "Financial Intelligence Framework, New Pack"],
  ])("names the packs sent: %j", (packs, titles) => {
    const words = contextWords(coverage(3, 3, 1, 1, "2025-01-01", "2025-03-01"));
    expect(informedBy(words, packs)).toBe(`Analysis informed by: ${titles}, 3 transactions, 1 customer, totals over 2 months`);
  });

  it("with no pack sent, names the records alone", () => {
    const words = contextWords(coverage(3, 3, 0, 0, "2025-01-01", "2025-03-01"));
    expect(informedBy(words, [])).toBe("Analysis informed by: 3 transactions, no customers, totals over 2 months only");
    expect(informedBy(null, [])).toBe("Analysis informed by: no business records yet");
  });

  it("claims no framework while the packs are missing", () => {
    expect(informedBy(contextWords(coverage(3, 3, 0, 0, "2025-01-01", "2025-03-01")), [], false)).toBe(
      "Analysis informed by: 3 transactions, no customers, totals over 2 months only; the analysis frameworks are not installed yet",
    );
  });

  it("tells an owner without records where they come from, not that it has them", () => {
    expect(emptyGreeting(null)).not.toMatch(/I have access/);
    expect(emptyGreeting(contextWords(coverage(1, 1, 0, 0, null, null)))).toMatch(/^I have access to your business data/);
  });

  it("shows a stored failed answer as an error", () => {
    const stored = { id: "m", conversation_id: "c", role: ERROR_ROLE, content: "Local AI is not running.", created_at: "2025-01-01T00:00:00Z" };
    expect(fromStored(stored)).toMatchObject({ role: "assistant", error: true });
    expect(historyWindow([fromStored(stored)], "cloud")).toEqual([]);
  });

  it("says what is missing and when it comes", () => {
    expect(packsMissingNote("Ada", "your desktop's keyring")).toBe(
      "Ada's analysis frameworks are not installed yet, so answers draw on your business data alone. Vantrel installs them the next time it starts with your desktop's keyring unlocked.",
    );
  });
});

describe("rejectionText", () => {
  it.each([
    ["No API key configured. Go to Settings to add your API key.", "Kavel", "No API key configured. Go to Settings to add your API key."],
    [new Error("boom"), "Kavel", "boom"],
    [new Error(""), "Kavel", "Failed to connect to Kavel."],
    [{}, "Maya", "Failed to connect to Maya."],
    [undefined, "Kavel", "Failed to connect to Kavel."],
  ])("%s", (error, name, text) => {
    expect(rejectionText(error, name)).toBe(text);
  });
});

describe("keychainNotice", () => {
  const mac = "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko)";
  const linux = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/18.0 Safari/605.1.15";
  const chromium = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) HeadlessChrome/140.0.0.0 Safari/537.36";
  it.each([
    [mac, "Your Mac will ask for your keychain password", "macOS Keychain", "Always Allow"],
    [linux, "Your desktop may ask you to unlock your keyring", "your desktop's keyring", "Unlock"],
    [chromium, "Your desktop may ask you to unlock your keyring", "your desktop's keyring", "Unlock"],
  ])("%s", (agent, asks, store, click) => {
    const notice = keychainNotice("Maya", agent);
    expect(notice.intro).toMatch(/^First time talking to Maya\? /);
    expect(notice.intro).toContain(asks);
    expect(notice.intro).toContain(store);
    expect(notice.buttons.at(-1)).toBe(click);
    expect(notice.outro).toContain(`"${click}"`);
  });

  it("never speaks of a Mac on Linux", () => {
    const notice = keychainNotice("Kavel", linux);
    expect(JSON.stringify(notice)).not.toMatch(/Mac|macOS/);
  });
});
