// What a failed call says. A command rejects with its own text; a library (the
// sign-in service, the browser) with an Error or an object whose message is
// the text.

/** The text a rejection carries, or undefined when it carries none. */
function carriedText(reason: unknown): string | undefined {
  if (typeof reason === "string") return reason;
  if (typeof reason === "object" && reason !== null && "message" in reason) {
    const { message } = reason as { message: unknown };
    if (typeof message === "string") return message;
  }
  return undefined;
}

/**
 * A rejection's text. With a `fallback`, that stands in for a missing or empty
 * text; without one, a value that carries no text is shown as it converts.
 * `commandText: false` is for screens that show their fallback rather than a
 * command's own text (a plain string) and only the service's messages.
 */
export function rejectionText(reason: unknown, fallback?: string, { commandText = true }: { commandText?: boolean } = {}): string {
  const text = !commandText && typeof reason === "string" ? undefined : carriedText(reason);
  if (fallback === undefined) return text ?? String(reason);
  return text || fallback;
}
