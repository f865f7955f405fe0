import { ArrowLeft, Lock, Cloud, Send, Trash2, X } from "lucide-react";
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent, type MouseEvent } from "react";
import { useNavigate, useSearchParams } from "react-router-dom";
import type { UnlistenFn } from "../ipc/core";
import { listenTo } from "../ipc/events";
import { SkeletonChat } from "../ui/Skeleton";
import { call } from "../ipc/commands";
import type { ContextCoverage } from "../ipc/commands.generated";
import { useApiKeyStatus, useAssistantSettings } from "../session/stores";
import { keyStoreName } from "../assistants/cloudPrivacy";
import { ReadinessBadge, ReadinessNote, useAnalystReadiness } from "../assistants/Readiness";
import { failedAnswerText } from "../assistants/readiness";
import { isKeyRefusal, providerFailureText } from "../assistants/providerFailure";
import { Spinner } from "../ui/Spinner";
import { AnswerText } from "../ui/AnswerText";
import { contextLine, contextWords, type ContextWords } from "../assistants/contextWords";
import {
  ERROR_ROLE, KEYCHAIN_DISMISSED_KEY, LOAD_OLDER_WITHIN_PX, PAGE_SIZE, SUGGESTIONS, WORKER_ID, avatarLetter,
  emptyGreeting, fromStored, historyWindow, informedBy, isLocal, keychainNotice, modeLine,
  packsMissingNote, rejectionText, separatorBefore, type DisplayedMessage,
} from "./model";
import "./chat.css";

const STREAM_ERROR_FALLBACK = "Something went wrong. Please try again.";

export function AnalystChatPage() {
  const navigate = useNavigate();
  const [searchParams, setSearchParams] = useSearchParams();
  const { mode, aiName, loaded: settingsLoaded } = useAssistantSettings();
  const provider = useApiKeyStatus((s) => s.provider);
  const refreshKeyStatus = useApiKeyStatus((s) => s.refresh);
  const setKeyRefused = useApiKeyStatus((s) => s.setRefused);
  const { readiness, starting, start, recheck } = useAnalystReadiness();
  // What each question sends of the records; read on opening and again with every question.
  const [coverage, setCoverage] = useState<ContextCoverage | null>(null);
  const readCoverage = useCallback(
    () => call("get_business_context_coverage").then(setCoverage, () => {}),
    [],
  );

  const [messages, setMessages] = useState<DisplayedMessage[]>([]);
  const [input, setInput] = useState("");
  const [sending, setSending] = useState(false);
  const [initialLoading, setInitialLoading] = useState(true);
  const [loadingOlder, setLoadingOlder] = useState(false);
  // Until the catalogue has been read, the packs count as there: no note flashes by.
  const [packsInstalled, setPacksInstalled] = useState(true);
  const [keychainDismissed, setKeychainDismissed] = useState(
    () => localStorage.getItem(KEYCHAIN_DISMISSED_KEY) === "true",
  );

  // Read by callbacks that outlive a render (event handlers, paging).
  const conversationRef = useRef<string | null>(null);
  const loadedCount = useRef(0);
  const messagesRef = useRef<DisplayedMessage[]>([]);
  const answer = useRef("");
  const sendingRef = useRef(false);
  const loadingOlderRef = useRef(false);
  const hasMoreRef = useRef(true);
  const autoQuestionSent = useRef(false);

  const listRef = useRef<HTMLDivElement>(null);
  const inputRef = useRef<HTMLTextAreaElement>(null);
  const scrolledOnce = useRef(false);
  const restoreFrom = useRef<number | null>(null);

  const show = useCallback((update: (prev: DisplayedMessage[]) => DisplayedMessage[]) => {
    messagesRef.current = update(messagesRef.current);
    setMessages(messagesRef.current);
  }, []);

  // Opening: the conversation, then its newest page.
  useEffect(() => {
    void readCoverage();
    // The provider named in the mode line.
    void refreshKeyStatus();
    let live = true;
    // The packs are written at start-up only when the keyring answers; until then answers go without them.
    call("get_pack_metadata", { workerId: WORKER_ID }).then(
      (metadata) => live && setPacksInstalled(metadata.packs.length > 0),
      () => live && setPacksInstalled(false),
    );
    (async () => {
      try {
        const conversation = await call("get_or_create_conversation", { workerId: WORKER_ID });
        if (!live) return;
        conversationRef.current = conversation.id;
        try {
          const page = await call("get_messages", { conversationId: conversation.id, limit: PAGE_SIZE, offset: 0 });
          if (!live) return;
          show(() => page.map(fromStored));
          loadedCount.current = page.length;
          hasMoreRef.current = page.length === PAGE_SIZE;
        } catch {
          // The list stays empty.
        }
      } catch {
        // Without a conversation nothing is stored, but asking still works.
      }
      if (live) setInitialLoading(false);
    })();
    return () => {
      live = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  // Follow the newest message: its id or its growing text, never a page put in front.
  const last = messages[messages.length - 1];
  const lastKey = last ? `${last.id}:${last.content.length}:${last.streaming ? 1 : 0}` : "";
  useEffect(() => {
    if (initialLoading || !lastKey) return;
    const list = listRef.current;
    if (!list) return;
    const behavior: ScrollBehavior = scrolledOnce.current ? "smooth" : "instant";
    scrolledOnce.current = true;
    list.scrollTo({ top: list.scrollHeight, behavior });
  }, [lastKey, initialLoading]);

  // Keep the reading position when older messages arrive above it.
  useLayoutEffect(() => {
    const list = listRef.current;
    if (restoreFrom.current === null || !list) return;
    list.scrollTop = list.scrollHeight - restoreFrom.current;
    restoreFrom.current = null;
  }, [messages]);

  const loadOlder = useCallback(async () => {
    const id = conversationRef.current;
    const list = listRef.current;
    if (!id || !hasMoreRef.current || loadingOlderRef.current || !list) return;
    loadingOlderRef.current = true;
    setLoadingOlder(true);
    const heightBefore = list.scrollHeight;
    try {
      const page = await call("get_messages", { conversationId: id, limit: PAGE_SIZE, offset: loadedCount.current });
      if (page.length === 0) {
        hasMoreRef.current = false;
      } else {
        loadedCount.current += page.length;
        hasMoreRef.current = page.length === PAGE_SIZE;
        restoreFrom.current = heightBefore;
        show((prev) => [...page.map(fromStored), ...prev]);
      }
    } catch {
      // Paging fails silently.
    }
    loadingOlderRef.current = false;
    setLoadingOlder(false);
  }, [show]);

  const onScroll = () => {
    const list = listRef.current;
    if (list && list.scrollTop <= LOAD_OLDER_WITHIN_PX) void loadOlder();
  };

  const send = useCallback(
    async (text: string) => {
      if (!text || sendingRef.current) return;
      const now = Date.now();
      const userId = String(now);
      const placeholderId = String(now + 1);
      show((prev) => [
        ...prev,
        { id: userId, role: "user", content: text, createdAt: new Date(now).toISOString() },
        { id: placeholderId, role: "assistant", content: "", streaming: true },
      ]);
      setInput("");
      sendingRef.current = true;
      setSending(true);
      answer.current = "";
      const history = historyWindow(messagesRef.current.filter((m) => m.id !== placeholderId), mode);

      const place = (update: (m: DisplayedMessage) => DisplayedMessage) =>
        show((prev) => prev.map((m) => (m.id === placeholderId ? update(m) : m)));
      const finish = () => {
        sendingRef.current = false;
        setSending(false);
      };

      // A failed answer stays with the conversation, as an error, for when the owner comes back.
      const fail = async (failure: string) => {
        const shown = failedAnswerText(await recheck(), failure);
        // The header stops saying "Active" once the provider has turned the key down.
        if (!isLocal(mode) && isKeyRefusal(failure)) setKeyRefused(true);
        place((m) => ({ ...m, streaming: false, error: true, content: shown, createdAt: new Date().toISOString() }));
        finish();
        const id = conversationRef.current;
        if (id) {
          call("save_message", { conversationId: id, role: ERROR_ROLE, content: shown }).then(
            () => {
              loadedCount.current += 1;
            },
            () => {},
          );
        }
      };

      const conversation = conversationRef.current;
      if (conversation) {
        try {
          const saved = await call("save_message", { conversationId: conversation, role: "user", content: text });
          loadedCount.current += 1;
          show((prev) => prev.map((m) => (m.id === userId ? { ...m, id: saved.id, createdAt: saved.created_at } : m)));
        } catch {
          // The question still goes out.
        }
      }

      let unlisteners: UnlistenFn[] = [];
      const unsubscribe = () => {
        const current = unlisteners;
        unlisteners = [];
        current.forEach((stop) => void stop());
      };
      let ended = false;
      unlisteners = await Promise.all([
        listenTo("kavel-stream", (event) => {
          if (ended) return;
          answer.current += event.payload;
          const sofar = answer.current;
          place((m) => (m.streaming ? { ...m, content: sofar } : m));
        }),
        listenTo("kavel-stream-done", () => {
          if (ended) return;
          ended = true;
          const finalText = answer.current;
          if (!isLocal(mode)) setKeyRefused(false);
          place((m) => ({ ...m, streaming: false, createdAt: new Date().toISOString() }));
          finish();
          unsubscribe();
          const id = conversationRef.current;
          if (id && finalText) {
            call("save_message", { conversationId: id, role: "assistant", content: finalText }).then(
              () => {
                loadedCount.current += 1;
              },
              () => {},
            );
          }
        }),
        listenTo("kavel-stream-error", (event) => {
          if (ended) return;
          ended = true;
          unsubscribe();
          void fail(event.payload || STREAM_ERROR_FALLBACK);
        }),
      ]);
      if (ended) unsubscribe();

      void readCoverage();
      try {
        // Nothing leaves the device until the owner has chosen where it goes.
        if (mode !== "local" && mode !== "cloud") throw new Error("No AI mode is chosen yet.");
        if (isLocal(mode)) await call("chat_with_kavel_local", { messages: history });
        else await call("chat_with_kavel", { messages: history });
      } catch (error) {
        if (!ended) {
          ended = true;
          unsubscribe();
          await fail(rejectionText(error, aiName));
        }
      }
      inputRef.current?.focus();
    },
    [mode, aiName, show, recheck, readCoverage, setKeyRefused],
  );

  // A question handed over in the address is asked once, after loading (and once the mode is
  // known, so that it goes to the model the owner chose).
  useEffect(() => {
    if (initialLoading || !settingsLoaded || autoQuestionSent.current) return;
    const question = searchParams.get("q");
    if (question === null) return;
    autoQuestionSent.current = true;
    const rest = new URLSearchParams(searchParams);
    rest.delete("q");
    setSearchParams(rest, { replace: true });
    void send(question);
  }, [initialLoading, settingsLoaded, searchParams, setSearchParams, send]);

  // Back to typing once an answer has ended.
  useEffect(() => {
    if (!sending && !initialLoading) inputRef.current?.focus();
  }, [sending, initialLoading]);

  const clear = async () => {
    const id = conversationRef.current;
    if (!id) return;
    try {
      await call("clear_conversation", { conversationId: id });
      show(() => []);
      loadedCount.current = 0;
      hasMoreRef.current = false;
    } catch {
      // Clearing fails silently.
    }
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === "Enter" && !event.shiftKey) {
      event.preventDefault();
      void send(input.trim());
    }
  };

  const dismissKeychain = () => {
    localStorage.setItem(KEYCHAIN_DISMISSED_KEY, "true");
    setKeychainDismissed(true);
  };

  // Links in an answer never take the window away from the app.
  const holdLinks = (event: MouseEvent<HTMLDivElement>) => {
    if ((event.target as HTMLElement).closest("a")) event.preventDefault();
  };

  const letter = avatarLetter(aiName);
  const line = modeLine(mode, provider, keyStoreName(navigator.userAgent));
  const words = contextWords(coverage);
  const sent = contextLine(words);

  const empty = !initialLoading && messages.length === 0;

  return (
    <div className="chat">
      <header className="chat__header">
        <button type="button" className="btn btn--ghost btn--icon" aria-label="Back" onClick={() => navigate("/dashboard")}>
          <ArrowLeft size={18} />
        </button>
        <span className="avatar avatar--small" aria-hidden="true">{letter}</span>
        <div className="chat__who">
          <div className="chat__name">
            <h1>{aiName}</h1>
            <ReadinessBadge readiness={readiness} />
          </div>
          <div className="chat__subtitle">Business Analyst</div>
        </div>
        {messages.length > 0 && !sending && (
          <button type="button" className="btn btn--ghost btn--small" title="Clear conversation" onClick={() => void clear()}>
            <Trash2 size={14} />
            Clear conversation
          </button>
        )}
      </header>

      <ReadinessNote readiness={readiness} starting={starting} onStart={() => void start()} />
      {(line || sent) && (
        <div className="chat__mode">
          {line && (
            <>
              <span className={`chat__mode-badge ${isLocal(mode) ? "chat__mode-badge--local" : ""}`}>
                {isLocal(mode) ? <Lock size={12} /> : <Cloud size={12} />}
                {line.badge}
              </span>
              <span>{line.text}</span>
            </>
          )}
          {sent && <span className="chat__counts" data-testid="context-line">Sent with each question: {sent}</span>}
        </div>
      )}
      {!packsInstalled && (
        <div className="readiness-note" role="status" data-testid="packs-missing">
          <span>{packsMissingNote(aiName, keyStoreName(navigator.userAgent))}</span>
        </div>
      )}

      <div className="chat__list" ref={listRef} onScroll={onScroll} role="log" aria-label="Conversation" onClick={holdLinks}>
        {initialLoading ? (
          <SkeletonChat />
        ) : (
          <>
            {loadingOlder && (
              <div className="chat__older" role="status">
                <Spinner size={14} />
                Loading older messages...
              </div>
            )}
            {empty && (
              <div className="chat__empty">
                <span className="avatar avatar--large" aria-hidden="true">K</span>
                <p>{emptyGreeting(words)}</p>
                <div className="chat__suggestions">
                  {SUGGESTIONS.map((s) => (
                    <button type="button" key={s} className="btn btn--secondary btn--small" disabled={sending} onClick={() => void send(s)}>
                      {s}
                    </button>
                  ))}
                </div>
              </div>
            )}
            {empty && mode === "cloud" && !keychainDismissed && (
              <KeychainNotice aiName={aiName} onClose={dismissKeychain} />
            )}
            {messages.map((m, i) => (
              <MessageRow
                key={m.id}
                message={m}
                separator={separatorBefore(messages[i - 1], m)}
                letter="K"
                aiName={aiName}
                words={words}
                packsInstalled={packsInstalled}
              />
            ))}
          </>
        )}
      </div>

      <form
        className="chat__composer"
        onSubmit={(e) => {
          e.preventDefault();
          void send(input.trim());
        }}
      >
        <textarea
          ref={inputRef}
          className="input chat__input"
          rows={1}
          placeholder="Ask about your numbers..."
          aria-label="Ask about your numbers"
          value={input}
          disabled={sending}
          onChange={(e) => setInput(e.target.value)}
          onKeyDown={onKeyDown}
        />
        <button type="submit" className="btn btn--primary btn--icon" aria-label="Send" disabled={sending || !input.trim()}>
          <Send size={16} />
        </button>
      </form>
    </div>
  );
}

function MessageRow({ message, separator, letter, aiName, words, packsInstalled }: {
  message: DisplayedMessage;
  separator: string | null;
  letter: string;
  aiName: string;
  words: ContextWords | null;
  packsInstalled: boolean;
}) {
  return (
    <>
      {separator && (
        <div className="chat__separator" role="separator">
          <span>{separator}</span>
        </div>
      )}
      {message.role === "user" ? (
        <div className="chat__row chat__row--user">
          <div className="chat__bubble chat__bubble--user">{message.content}</div>
        </div>
      ) : (
        <div className="chat__row">
          <span className="avatar avatar--small" aria-hidden="true">{letter}</span>
          <div className="chat__answer">
            {message.error ? (
              <div className="chat__bubble chat__bubble--error" role="alert">
                <strong>Error</strong>
                <div>{providerFailureText(message.content)}</div>
              </div>
            ) : message.streaming && !message.content ? (
              <div className="chat__bubble chat__thinking">
                <Spinner size={14} />
                {aiName} is thinking...
              </div>
            ) : (
              <div className="chat__bubble chat__bubble--assistant">
                <AnswerText text={message.content} />
                {message.streaming && <span className="chat__cursor" aria-hidden="true" />}
              </div>
            )}
            {!message.streaming && !message.error && message.content && (
              <div className="chat__informed">{informedBy(words, packsInstalled)}</div>
            )}
          </div>
        </div>
      )}
    </>
  );
}

function KeychainNotice({ aiName, onClose }: { aiName: string; onClose: () => void }) {
  const notice = keychainNotice(aiName, navigator.userAgent);
  const last = notice.buttons.length - 1;
  return (
    <aside className="chat__keychain card" aria-label="Keychain notice">
      <button type="button" className="btn btn--ghost btn--icon btn--tiny chat__keychain-close" aria-label="Close" onClick={onClose}>
        <X size={14} />
      </button>
      <p>{notice.intro}</p>
      <div className="chat__prompt-drawing" aria-hidden="true">
        <div className="chat__prompt-field">{notice.field}</div>
        <div className="chat__prompt-buttons">
          {notice.buttons.map((label, i) => (
            <span key={label} className={`chat__prompt-button${i === last ? " chat__prompt-button--on" : ""}`}>{label}</span>
          ))}
          <span className="chat__prompt-pointer">Click this</span>
        </div>
      </div>
      <p>{notice.outro}</p>
    </aside>
  );
}
