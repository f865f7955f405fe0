// An e-mail address in a column narrower than it: it breaks only before its
// "@" or before a dot of its domain, and a country code stays with the label
// before it, so no line ends on a dot and none holds "au" alone.
import "./emailText.css";

/**
 * How many of the domain's last labels stay on one line: a two-letter country
 * code never stands alone, it keeps the label before it (".com.au",
 * ".harbourside.au"); any other ending is its last label (".com").
 */
const endingLabels = (labels: readonly string[]) => (labels.length >= 2 && labels[labels.length - 1].length === 2 ? 2 : 1);

/**
 * The pieces an address may break between: the mailbox, "@" with the first
 * label of the domain, each further label with its dot, and the ending whole.
 * "office@harbourside.com.au" → "office", "@harbourside", ".com.au". Text that
 * is no address (a phone number, "-") is one piece.
 */
export function emailPieces(text: string): string[] {
  const at = text.lastIndexOf("@");
  if (at <= 0 || at === text.length - 1) return [text];
  const labels = text.slice(at + 1).split(".");
  const kept = labels.length - endingLabels(labels);
  if (kept < 1) return [text.slice(0, at), text.slice(at)];
  const pieces = [text.slice(0, at), `@${labels[0]}`];
  for (let i = 1; i < kept; i++) pieces.push(`.${labels[i]}`);
  pieces.push(`.${labels.slice(kept).join(".")}`);
  return pieces;
}

export function EmailText({ text }: { text: string }) {
  const pieces = emailPieces(text);
  if (pieces.length === 1) return <>{text}</>;
  return (
    <>
      {pieces.map((piece, i) => (
        <span key={i}>
          {i > 0 && <wbr />}
          <span className="email-text__part">{piece}</span>
        </span>
      ))}
    </>
  );
}
