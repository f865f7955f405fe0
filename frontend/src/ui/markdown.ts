// Answers are Markdown. Raw HTML inside an answer is shown as text (the model
// repeats what it reads, and records come from outside), and the rendered
// result is sanitised before it reaches the page.
//
// An answer is outside input and is stored, so one that cannot be rendered
// would fail again on every reload. The parser is therefore given bounded
// work: it stops nesting at a fixed depth (deeper quotes, lists or links are
// not followed), and text longer than any answer the chat asks for is not
// parsed at all. An answer that reaches a bound, or fails in any other way,
// is shown as plain text instead.
//
// A link to the web or an address opens in the user's own browser or mail
// program: the desktop window loads nothing but the app, so a plain link there
// would do nothing.
import DOMPurify from "dompurify";
import MarkdownIt from "markdown-it";

/** Deepest nesting of blocks (quotes, lists) or inline runs the renderer is given. */
export const MAX_MARKDOWN_NESTING = 20;
/** Longest answer parsed as Markdown: about twice the longest answer the chat requests (4096 tokens). */
export const MAX_MARKDOWN_LENGTH = 40_000;

const parser = new MarkdownIt({ html: false, breaks: true, linkify: true, maxNesting: MAX_MARKDOWN_NESTING });

const purifier = DOMPurify(window);
purifier.addHook("afterSanitizeAttributes", (node) => {
  if (node.tagName !== "A" || !/^(https?|mailto):/i.test(node.getAttribute("href") ?? "")) return;
  node.setAttribute("target", "_blank");
  node.setAttribute("rel", "noopener noreferrer");
});

type Tokens = ReturnType<typeof parser.parse>;

/** The deepest level any token reaches; the parser drops what lies beyond its limit, so reaching it means text was lost. */
function deepest(tokens: Tokens): number {
  let level = 0;
  for (const token of tokens) {
    level = Math.max(level, token.level);
    if (token.children) level = Math.max(level, deepest(token.children));
  }
  return level;
}

/** The answer as sanitised HTML, or null when it is to be shown as plain text. */
export function renderMarkdown(text: string): string | null {
  if (text.length > MAX_MARKDOWN_LENGTH) return null;
  try {
    const tokens = parser.parse(text, {});
    if (deepest(tokens) >= MAX_MARKDOWN_NESTING - 1) return null;
    const html = parser.renderer.render(tokens, parser.options, {});
    return purifier.sanitize(html, { USE_PROFILES: { html: true }, FORBID_TAGS: ["style", "img", "form", "input"] });
  } catch {
    return null;
  }
}
