import { describe, expect, it } from "vitest";
import { renderMarkdown } from "./markdown";
import {
  historyWindow, informedBy, modeLine, rejectionText, separatorBefore, separatorText, type DisplayedMessage,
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

  it.each([
    [new Date(2026, 0, 5, 15, 7), "Monday, Jan 5, 3:07 PM"],
    [new Date(2026, 0, 5, 0, 0), "Monday, Jan 5, 12:00 AM"],
    [new Date(2026, 11, 20, 12, 30), "Sunday, Dec 20, 12:30 PM"],
    [new Date(2026, 5, 1, 9, 5), "Monday, Jun 1, 9:05 AM"],
  ])("formats %s as %s", (date, text) => {
    expect(separatorText(date)).toBe(text);
  });
});

describe("mode line", () => {
  const none = { transactionCount: 0, customerCount: 0, monthSpan: 0 };
  it.each([
    ["local", null, none, "Private Mode", "All processing on this device", ""],
    [null, "anthropic", none, "Cloud Mode", "Data sent to Anthropic API (not used for training)", ""],
    ["cloud", null, none, "Cloud Mode", "Data sent to OpenAI API (not used for training)", ""],
    ["cloud", "openai", { transactionCount: 12345, customerCount: 7, monthSpan: 1 }, "Cloud Mode",
      "Data sent to OpenAI API (not used for training)", "|12,345 transactions | 7 customers | 1 month"],
    ["local", null, { transactionCount: 3, customerCount: 0, monthSpan: 14 }, "Private Mode",
      "All processing on this device", "|3 transactions | 14 months"],
    ["local", null, { transactionCount: 0, customerCount: 5, monthSpan: 3 }, "Private Mode",
      "All processing on this device", ""],
  ])("mode %s, provider %s", (mode, provider, summary, badge, text, counts) => {
    expect(modeLine(mode, provider, summary)).toEqual({ badge, text, counts });
  });

  it("names the months of history under an answer", () => {
    expect(informedBy(0)).toBe("Analysis informed by: Financial Intelligence Framework, Industry Benchmarks");
    expect(informedBy(1)).toMatch(/Benchmarks, 1 month of your transaction history$/);
    expect(informedBy(9)).toMatch(/Benchmarks, 9 months of your transaction history$/);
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

describe("renderMarkdown", () => {
  it("renders Markdown", () => {
    const html = renderMarkdown("## Cash\n\n**Runway** is *45 days*.\n\n- one\n- two");
    expect(html).toContain("<h2>Cash</h2>");
    expect(html).toContain("<strong>Runway</strong>");
    expect(html).toContain("<li>one</li>");
  });

  it.each([
    '<img src=x onerror="window.__owned=1">',
    "Before <script>window.__owned=1</script> after",
    '<a href="javascript:alert(1)">x</a>',
    "<iframe src=\"https://example.com\"></iframe>",
  ])("shows raw HTML as text: %s", (raw) => {
    const host = document.createElement("div");
    host.innerHTML = renderMarkdown(raw);
    expect(host.querySelector("img, script, iframe, a[href^='javascript']")).toBeNull();
    expect(host.textContent).toContain(raw.match(/<[a-z]+/)![0]);
  });

  it("keeps the raw tag readable", () => {
    const host = document.createElement("div");
    host.innerHTML = renderMarkdown('<img src=x onerror="alert(1)">');
    expect(host.textContent).toBe('<img src=x onerror="alert(1)">');
  });

  it.each([
    ["[Fair Work](https://www.fairwork.gov.au/pay)", "_blank"],
    ["[ask us](mailto:help@example.com)", "_blank"],
    ["[dashboard](/dashboard)", null],
  ])("a link to the web or a mail address opens outside the window: %s", (markdown, target) => {
    const host = document.createElement("div");
    host.innerHTML = renderMarkdown(markdown);
    const link = host.querySelector("a")!;
    expect(link.getAttribute("target")).toBe(target);
    if (target) expect(link.getAttribute("rel")).toBe("noopener noreferrer");
  });

  it("drops script URLs from Markdown links", () => {
    const host = document.createElement("div");
    host.innerHTML = renderMarkdown("[click](javascript:alert(1))");
    expect(host.querySelector("a[href^='javascript']")).toBeNull();
  });
});
