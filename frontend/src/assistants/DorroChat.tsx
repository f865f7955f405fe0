// The setup and help assistant's conversation. Messages live only while the
// view is shown; every send carries the whole conversation, greeting and
// failed turns included.
import { useEffect, useRef, useState, type FormEvent, type KeyboardEvent } from "react";
import { Send } from "lucide-react";
import { call } from "../ipc/commands";
import type { ChatMessage } from "../ipc/commands.generated";
import { Spinner } from "../ui/Spinner";
import { AnswerText } from "../ui/AnswerText";
import "../chat/chat.css";
import { readinessText, type Readiness } from "./readiness";
import { dorroGreetings, failedReplyText, onboardingCompleteMarker, visibleText, type DorroMode } from "./dorroText";
import { rejectionText } from "../ipc/rejection";

export type { DorroMode } from "./dorroText";

/** How long the last reply stays readable before the completion hook runs. */
const completionDelayMs = 1000;

export function DorroChat({ mode, onComplete, initialMessage, onFailure, screens }: {
  mode: DorroMode;
  onComplete?: () => void;
  initialMessage?: string;
  /**
   * A reply failed: the caller looks again at whether Dorro can answer; when it
   * cannot, the reply names that state and its fix instead of the failure.
   */
  onFailure?: () => Promise<Readiness | undefined>;
  /** The application's screens as the window names them, sent ahead of the conversation. */
  screens?: string;
}) {
  const [messages, setMessages] = useState<ChatMessage[]>([{ role: "assistant", content: dorroGreetings[mode] }]);
  const [draft, setDraft] = useState(initialMessage ?? "");
  const [busy, setBusy] = useState(false);
  const endRef = useRef<HTMLDivElement>(null);
  const inputRef = useRef<HTMLTextAreaElement>(null);
  const completion = useRef<ReturnType<typeof setTimeout> | null>(null);

  // Block bodies: Chromium's scroll methods may return a promise, which React would take for a clean-up.
  useEffect(() => {
    endRef.current?.scrollIntoView?.({ block: "end" });
  }, [messages, busy]);
  useEffect(() => {
    inputRef.current?.focus();
  }, []);
  useEffect(() => () => {
    if (completion.current) clearTimeout(completion.current);
  }, []);

  async function send(event?: FormEvent) {
    event?.preventDefault();
    const content = draft.trim();
    if (!content || busy) return;
    const next = [...messages, { role: "user", content }];
    setMessages(next);
    setDraft("");
    setBusy(true);
    try {
      const conversation = next.map(({ role, content }) => ({ role, content }));
      const messages = screens ? [{ role: "system", content: screens }, ...conversation] : conversation;
      const reply = await call("dorro_chat", { messages, mode });
      const text = typeof reply === "string" ? reply : "";
      setMessages([...next, { role: "assistant", content: text }]);
      if (onComplete && text.includes(onboardingCompleteMarker)) {
        completion.current = setTimeout(onComplete, completionDelayMs);
      }
    } catch (reason) {
      const readiness = await onFailure?.().catch(() => undefined);
      const state = readiness ? readinessText(readiness) : null;
      setMessages([...next, { role: "assistant", content: state ?? failedReplyText(rejectionText(reason)) }]);
    } finally {
      setBusy(false);
    }
  }

  function onKeyDown(event: KeyboardEvent<HTMLTextAreaElement>) {
    if (event.key === "Enter" && !event.shiftKey && !event.nativeEvent.isComposing) {
      event.preventDefault();
      void send();
    }
  }

  return (
    <div className="dorro">
      <div className="dorro__messages" aria-live="polite">
        {messages.map((m, i) => (
          <div
            key={i}
            className={`dorro__bubble dorro__bubble--${m.role === "user" ? "user" : "assistant"}`}
            data-role={m.role}
          >
            {m.role === "user" ? visibleText(m.content) : <AnswerText text={visibleText(m.content)} />}
          </div>
        ))}
        {busy && (
          <div className="dorro__bubble dorro__bubble--assistant dorro__bubble--thinking">
            <Spinner size={12} /> Dorro is typing...
          </div>
        )}
        <div ref={endRef} />
      </div>
      <form className="dorro__composer" onSubmit={(e) => void send(e)}>
        <textarea
          ref={inputRef}
          className="input dorro__input"
          rows={1}
          placeholder="Type a message..."
          value={draft}
          onChange={(e) => setDraft(e.target.value)}
          onKeyDown={onKeyDown}
          aria-label="Message Dorro"
        />
        <button type="submit" className="btn btn--primary btn--icon" disabled={busy || !draft.trim()} aria-label="Send">
          <Send size={16} />
        </button>
      </form>
    </div>
  );
}
