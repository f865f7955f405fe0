/**
 * An address that a narrow column breaks only after its "@" or a "." of its
 * domain, never inside a word of it: "office@" / "harboursideplumbing." / "com.au".
 */
export function EmailText({ text }: { text: string }) {
  const at = text.indexOf("@");
  if (at < 0) return <>{text}</>;
  const parts = text.slice(at + 1).split(/(?<=\.)/);
  return (
    <>
      <span className="email-text__part">{text.slice(0, at + 1)}</span>
      {parts.map((part, i) => (
        <span key={i}>
          <wbr />
          <span className="email-text__part">{part}</span>
        </span>
      ))}
    </>
  );
}
