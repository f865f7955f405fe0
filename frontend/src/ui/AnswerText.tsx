// One assistant answer: Markdown when it can be rendered, plain text otherwise.
// Whatever an answer holds, it never takes the chat screen down with it.
import { Component, useMemo, type ReactNode } from "react";
import { renderMarkdown } from "./markdown";

function PlainText({ text }: { text: string }) {
  return <div className="chat__plain">{text}</div>;
}

function Rendered({ text }: { text: string }) {
  // Parsed once per text, not on every keystroke in the composer.
  const html = useMemo(() => renderMarkdown(text), [text]);
  if (html === null) return <PlainText text={text} />;
  return <div className="chat__markdown" dangerouslySetInnerHTML={{ __html: html }} />;
}

/** Anything that still fails while the answer is drawn leaves this answer as plain text. */
class PlainOnFailure extends Component<{ text: string; children: ReactNode }, { failed: boolean }> {
  state = { failed: false };

  static getDerivedStateFromError() {
    return { failed: true };
  }

  render() {
    return this.state.failed ? <PlainText text={this.props.text} /> : this.props.children;
  }
}

export function AnswerText({ text }: { text: string }) {
  return (
    <PlainOnFailure text={text}>
      <Rendered text={text} />
    </PlainOnFailure>
  );
}
