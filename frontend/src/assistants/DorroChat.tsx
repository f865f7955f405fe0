// The setup and help assistant's conversation. Messages live only while the
// view is shown; every send carries the whole conversation.
import { useEffect, useRef, useState, type FormEvent } from "react";
import { Send } from "lucide-react";
import { CommandClient } from "../lib/commandClient";
import type { ChatMessage } from "../lib/types";
import { Spinner } from "../ui/Spinner";

export type DorroMode = "help" | "onboarding";

export const dorroGreetings: Record<DorroMode, string> = {
  help: "Hi, I'm Dorro. Ask me anything about using Vantrel: connecting your data, reading your numbers, or keeping your documents in order.",
  onboarding: "Hi, I'm Dorro. I'll help you get Vantrel set up. Where would you like to start?",
};

function replyText(reply: unknown): string {
  if (typeof reply === "string") return reply;
  if (reply && typeof reply === "object") {
    const r = reply as Record<string, unknown>;
    for (const key of ["content", "message", "response", "reply"]) if (typeof r[key] === "string") return r[key] as string;
  }
  return "";
}

export function DorroChat({ mode, onComplete, initialMessage }: {
  mode: DorroMode;
  onComplete?: () => void;
  initialMessage?: string;
}) {
  const [messages, setMessages] = useState<ChatMessage[]>([{ role: "assistant", content: dorroGreetings[mode] }]);
  const [draft, setDraft] = useState(initialMessage ?? "");
  const [busy, setBusy] = useState(false);
  const endRef = useRef<HTMLDivElement>(null);
  void onComplete;

  // Braced: newer browsers answer scrollIntoView with a promise, which must not
  // become the effect's clean-up.
  useEffect(() => {
    endRef.current?.scrollIntoView?.({ block: "end" });
  }, [messages, busy]);

  async function send(event: FormEvent) {
    event.preventDefault();
    const content = draft.trim();
    if (!content || busy) return;
    const next = [...messages, { role: "user", content }];
    setMessages(next);
    setDraft("");
    setBusy(true);
    try {
      const reply = await CommandClient.dorroChat<unknown>(next, mode);
      setMessages([...next, { role: "assistant", content: replyText(reply) }]);
    } catch (reason) {
      const text = typeof reason === "string" ? reason : reason instanceof Error ? reason.message : "";
      setMessages([...next, { role: "assistant", content: `Sorry, I couldn't answer that. ${text}`.trim() }]);
    } finally {
      setBusy(false);
    }
  }

  return (
    <div className="dorro">
      <div className="dorro__messages">
        {messages.map((m, i) => (
          <div key={i} className={`dorro__bubble dorro__bubble--${m.role === "user" ? "user" : "assistant"}`}>
            {m.content}
          </div>
        ))}
        {busy && (
          <div className="dorro__bubble dorro__bubble--assistant dorro__bubble--thinking">
            <Spinner size={12} /> Thinking...
          </div>
        )}
        <div ref={endRef} />
      </div>
      <form className="dorro__composer" onSubmit={send}>
        <input
          className="input"
          placeholder="Ask Dorro a question"
          value={draft}
          onChange={(e) => setDraft(e.target.value)}
          aria-label="Message Dorro"
          autoFocus
        />
        <button type="submit" className="btn btn--primary btn--icon" disabled={busy || !draft.trim()} aria-label="Send">
          <Send size={16} />
        </button>
      </form>
    </div>
  );
}
