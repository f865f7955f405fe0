// The help conversation: what each turn sends, what is shown, and the
// completion hook.
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { setTransportForTests } from "../ipc/core";
import { HelpPanel } from "../layout/HelpPanel";
import { render, waitForScreen, type Rendered } from "../test/render";
import { resetPageStores } from "../test/stores";
import { DorroChat } from "./DorroChat";

let sent: { messages: { role: string; content: string }[]; mode: string }[];
let replies: ((n: number) => Promise<string>) | null;
let runtime: { installed: boolean; running: boolean; models: string[] };
let shown: Rendered | null = null;

beforeEach(() => {
  // As in Chromium, where the scroll methods answer a promise.
  Element.prototype.scrollIntoView = () => Promise.resolve() as unknown as void;
  sent = [];
  replies = null;
  runtime = { installed: true, running: true, models: ["llama3.2:3b"] };
  setTransportForTests(async (cmd, args) => {
    if (cmd === "get_ollama_status") return runtime;
    if (cmd !== "dorro_chat") throw `unexpected ${cmd}`;
    sent.push(JSON.parse(JSON.stringify(args)));
    return replies!(sent.length);
  });
});
afterEach(() => {
  delete (Element.prototype as { scrollIntoView?: unknown }).scrollIntoView;
  shown?.unmount();
  shown = null;
  setTransportForTests(null);
  resetPageStores();
  vi.useRealTimers();
});

const input = () => document.querySelector<HTMLTextAreaElement>("textarea[aria-label='Message Dorro']")!;
const bubbles = () => [...document.querySelectorAll(".dorro__bubble:not(.dorro__bubble--thinking)")].map((b) => b.textContent?.trim());

async function typeAndPress(value: string, shiftKey = false) {
  await act(async () => {
    Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value")!.set!.call(input(), value);
    input().dispatchEvent(new Event("input", { bubbles: true }));
  });
  await act(async () => {
    input().dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", shiftKey, bubbles: true }));
  });
}

/** Sends `value` and waits until its turn has ended: `count` bubbles on screen, none of them "typing". */
async function turn(value: string, count: number) {
  await typeAndPress(value);
  await waitForScreen(() => {
    expect(document.body.textContent).not.toContain("Dorro is typing...");
    expect(bubbles()).toHaveLength(count);
  });
}

const greeting = "Hi! I'm Dorro, your Vantrel assistant. How can I help you today?";

// Each case drives whole turns of a conversation through React, the dialog and the Markdown
// renderer, and the first also pays for their first use: well under a second alone, but more
// than the runner's default 5 s when every core of the machine is busy.
describe("help conversation", { timeout: 30_000 }, () => {
  it("sends the whole conversation in help mode and keeps a failed turn in it", async () => {
    replies = (n) => (n === 1 ? Promise.reject("Dorro chat error (500 Internal Server Error): busy") : Promise.resolve("Open **Settings**. [CONFIGURE_AI:type=local]"));
    shown = await render(<HelpPanel screens="SCREENS" onClose={() => {}} />);
    expect(bubbles()).toEqual([greeting]);
    expect(document.activeElement).toBe(input());

    await typeAndPress("   ");
    await typeAndPress("line one", true);
    expect(sent).toHaveLength(0);

    await turn("  How do I connect Xero?  ", 3);
    const failed = "Sorry, I ran into an issue: Dorro chat error (500 Internal Server Error): busy. Could you try again?";
    expect(bubbles()).toEqual([greeting, "How do I connect Xero?", failed]);
    expect(sent[0]).toEqual({
      mode: "help",
      messages: [
        { role: "system", content: "SCREENS" },
        { role: "assistant", content: greeting },
        { role: "user", content: "How do I connect Xero?" },
      ],
    });
    expect(input().value).toBe("");

    await turn("And local AI?", 5);
    expect(sent[1].messages.map((m) => m.content)).toEqual(["SCREENS", greeting, "How do I connect Xero?", failed, "And local AI?"]);
    expect(bubbles().at(-1)).toBe("Open Settings.");
    // Rendered as the analyst's answers are, not as raw Markdown.
    expect([...document.querySelectorAll(".dorro__bubble strong")].map((b) => b.textContent)).toEqual(["Settings"]);
  });

  it("answers a failure with the runtime's state and its fix when Dorro cannot answer", async () => {
    replies = () => Promise.reject("Ollama is not running. Start it from Settings or run 'ollama serve' in your terminal.");
    shown = await render(<HelpPanel screens="SCREENS" onClose={() => {}} />);
    runtime = { installed: false, running: false, models: [] };
    await turn("Hello?", 3);
    const text = "Local AI (Ollama) is not installed on this computer. Install Ollama, then start it here.";
    expect(bubbles().at(-1)).toBe(text);
    expect(document.querySelector("[data-testid=readiness-note]")?.textContent).toContain(text);
  });

  it("takes no second message while a reply is pending", async () => {
    let answer!: (text: string) => void;
    replies = () => new Promise((r) => (answer = r));
    shown = await render(<DorroChat mode="help" />);
    await typeAndPress("first");
    await waitForScreen(() => expect(sent).toHaveLength(1));
    expect(document.body.textContent).toContain("Dorro is typing...");
    await typeAndPress("second");
    expect(sent).toHaveLength(1);
    await act(async () => answer("Sure."));
    await waitForScreen(() => expect(document.body.textContent).not.toContain("Dorro is typing..."));
    expect(bubbles()).toEqual([greeting, "first", "Sure."]);
  });

  it("runs the completion hook a second after a reply that says onboarding is complete", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    replies = () => Promise.resolve("You're all set! [ONBOARDING_COMPLETE]");
    const onComplete = vi.fn();
    shown = await render(<DorroChat mode="onboarding" onComplete={onComplete} />);
    expect(bubbles()[0]).toContain("First up — what country is your business based in?");
    await act(async () => {
      Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value")!.set!.call(input(), "Australia");
      input().dispatchEvent(new Event("input", { bubbles: true }));
    });
    await act(async () => {
      input().dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
    });
    await act(async () => {
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(bubbles().at(-1)).toBe("You're all set!");
    await act(async () => vi.advanceTimersByTime(999));
    expect(onComplete).not.toHaveBeenCalled();
    await act(async () => vi.advanceTimersByTime(1));
    expect(onComplete).toHaveBeenCalledOnce();
  });
});
