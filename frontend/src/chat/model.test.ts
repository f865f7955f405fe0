import { describe, expect, it } from "vitest";
import {
  historyWindow, informedBy, keychainNotice, modeLine, packsMissingNote, rejectionText, separatorBefore,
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

  it("leaves out error bubbles and empty answers and keeps only role and content", () => {
    const messages: DisplayedMessage[] = [
      { id: "1", role: "user", content: "first", createdAt: "2026-01-01T00:00:00Z" },
      { id: "2", role: "assistant", content: "Network error: down", error: true },
      { id: "3", role: "assistant", content: "" },
      { id: "4", role: "user", content: "again" },
      { id: "5", role: "assistant", content: "", streaming: true },
    ];
    expect(historyWindow(messages, "local")).toEqual([
      { role: "user", content: "first" },
      { role: "user", content: "again" },
    ]);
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
  const none = { transactionCount: 0, customerCount: 0, monthSpan: 0 };
  const sent = (provider: string) =>
    `Your questions, the recent conversation and a summary of your records go to ${provider} (not used for training). Your API key is kept in your desktop's keyring.`;
  it.each([
    ["local", null, none, "Private Mode", "All processing on this device", ""],
    [null, "anthropic", none, "Cloud Mode", sent("Anthropic"), ""],
    ["cloud", null, none, "Cloud Mode", sent("OpenAI"), ""],
    ["cloud", "openai", { transactionCount: 12345, customerCount: 7, monthSpan: 1 }, "Cloud Mode",
      sent("OpenAI"), "|12,345 transactions | 7 customers | 1 month"],
    ["local", null, { transactionCount: 3, customerCount: 0, monthSpan: 14 }, "Private Mode",
      "All processing on this device", "|3 transactions | 14 months"],
    ["local", null, { transactionCount: 0, customerCount: 5, monthSpan: 3 }, "Private Mode",
      "All processing on this device", ""],
  ])("mode %s, provider %s", (mode, provider, summary, badge, text, counts) => {
    expect(modeLine(mode, provider, summary, "your desktop's keyring")).toEqual({ badge, text, counts });
  });

  it("names the months of history under an answer", () => {
    expect(informedBy(0)).toBe("Analysis informed by: Financial Intelligence Framework, Industry Benchmarks");
    expect(informedBy(1)).toMatch(/Benchmarks, 1 month of your transaction history$/);
    expect(informedBy(9)).toMatch(/Benchmarks, 9 months of your transaction history$/);
  });

  it.each([
    [0, "Analysis informed by: your business data only; the analysis frameworks are not installed yet"],
    [1, "Analysis informed by: 1 month of your transaction history only; the analysis frameworks are not installed yet"],
    [9, "Analysis informed by: 9 months of your transaction history only; the analysis frameworks are not installed yet"],
  ])("claims no framework while the packs are missing (%i months)", (monthSpan, text) => {
    expect(informedBy(monthSpan, false)).toBe(text);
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
