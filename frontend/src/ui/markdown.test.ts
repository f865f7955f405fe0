import { describe, expect, it } from "vitest";
import { MAX_MARKDOWN_LENGTH, MAX_MARKDOWN_NESTING, renderMarkdown } from "./markdown";

/** The rendered answer as a node, failing when it would be shown as plain text. */
function rendered(text: string): HTMLElement {
  const html = renderMarkdown(text);
  expect(html).not.toBeNull();
  const host = document.createElement("div");
  host.innerHTML = html!;
  return host;
}

describe("renderMarkdown", () => {
  it("renders Markdown", () => {
    const html = renderMarkdown("## Cash\n\n**Runway** is *45 days*.\n\n- one\n- two\n\n| a | b |\n|---|---|\n| 1 | 2 |");
    expect(html).toContain("<h2>Cash</h2>");
    expect(html).toContain("<strong>Runway</strong>");
    expect(html).toContain("<li>one</li>");
    expect(html).toContain("<td>1</td>");
  });

  it.each([
    '<img src=x onerror="window.__owned=1">',
    "Before <script>window.__owned=1</script> after",
    '<a href="javascript:alert(1)">x</a>',
    "<iframe src=\"https://example.com\"></iframe>",
  ])("shows raw HTML as text: %s", (raw) => {
    const host = rendered(raw);
    expect(host.querySelector("img, script, iframe, a[href^='javascript']")).toBeNull();
    expect(host.textContent).toContain(raw.match(/<[a-z]+/)![0]);
  });

  it("keeps the raw tag readable", () => {
    expect(rendered('<img src=x onerror="alert(1)">').textContent?.trim()).toBe('<img src=x onerror="alert(1)">');
  });

  it("drops script URLs from Markdown links", () => {
    expect(rendered("[click](javascript:alert(1))").querySelector("a[href^='javascript']")).toBeNull();
  });

  it.each([
    ["[Fair Work](https://www.fairwork.gov.au/pay)", "_blank"],
    ["[ask us](mailto:help@example.com)", "_blank"],
    ["[dashboard](/dashboard)", null],
  ])("a link to the web or a mail address opens outside the window: %s", (markdown, target) => {
    const link = rendered(markdown).querySelector("a")!;
    expect(link.getAttribute("target")).toBe(target);
    if (target) expect(link.getAttribute("rel")).toBe("noopener noreferrer");
  });

  it("keeps ordinary nesting: a quote in a list in a list", () => {
    const host = rendered("- one\n  - two\n    > three **bold**");
    expect(host.querySelector("ul ul blockquote strong")?.textContent).toBe("bold");
  });
});

describe("renderMarkdown's bounds", () => {
  const deep = MAX_MARKDOWN_NESTING * 2;
  // Each of these overflowed the stack of the recursive renderer the chat used
  // before, or kept it busy for many seconds; each is left as plain text.
  it.each([
    ["100,000 asterisks", "*".repeat(100_000)],
    ["20,000 nested quote marks", ">".repeat(20_000) + " deep"],
    [`quote marks ${deep} deep`, ">".repeat(deep) + " deep"],
    ["quote marks with blanks", "> ".repeat(5_000) + "deep"],
    [`a list in a list, ${deep} deep`, "- ".repeat(deep) + "deep"],
    ["numbered lists in numbered lists", "1. ".repeat(5_000) + "deep"],
    ["lists nested by indentation", Array.from({ length: 1_000 }, (_, i) => `${" ".repeat(i * 2)}- level ${i}`).join("\n")],
    ["quotes deepening line by line", Array.from({ length: 2_000 }, (_, i) => ">".repeat(i + 1)).join("\n")],
    ["asterisks around a word", "*".repeat(2_000) + "a" + "*".repeat(2_000)],
    ["emphasis nested 2,000 deep", "*a ".repeat(2_000) + "b" + " c*".repeat(2_000)],
    ["underscores around a word", "_".repeat(5_000) + "a" + "_".repeat(5_000)],
    ["strike-through nested 2,000 deep", "~~a ".repeat(2_000) + "b" + " c~~".repeat(2_000)],
    ["20,000 nested link brackets", "[".repeat(20_000) + "a" + "](x)".repeat(20_000)],
  ])("%s is shown as plain text", (_name, text) => {
    expect(renderMarkdown(text)).toBeNull();
  });

  it("renders nesting well inside the bound", () => {
    const host = rendered(">".repeat(5) + " five deep");
    expect(host.querySelectorAll("blockquote")).toHaveLength(5);
    expect(host.textContent).toContain("five deep");
  });

  it.each([
    ["at the length bound", MAX_MARKDOWN_LENGTH, false],
    ["one character beyond it", MAX_MARKDOWN_LENGTH + 1, true],
  ])("an answer %s is plain text: %s", (_name, length, plain) => {
    const text = "word ".repeat(Math.ceil(length / 5)).slice(0, length);
    expect(renderMarkdown(text) === null).toBe(plain);
  });
});
