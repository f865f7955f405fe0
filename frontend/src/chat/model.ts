// The chat screen's pure parts: displayed messages, the history window sent
// with a question, date separators and the mode line's texts.
import { formatCount, formatDateTime } from "../lib/format";
import { isMac, providerName } from "../assistants/cloudPrivacy";
import type { Message } from "../ipc/commands.generated";
import { rejectionText as textOfRejection } from "../ipc/rejection";

export const PAGE_SIZE = 50;
export const LOCAL_WINDOW = 10;
export const CLOUD_WINDOW = 30;
export const SEPARATOR_GAP_MS = 4 * 60 * 60 * 1000;
export const LOAD_OLDER_WITHIN_PX = 100;
export const KEYCHAIN_DISMISSED_KEY = "vantrel_keychain_dismissed";
export const WORKER_ID = "kavel";

export const SUGGESTIONS = [
  "How is my cash flow looking",
  "Which customers owe the most",
  "What are my biggest expenses",
  "How does my labor cost compare to benchmarks",
  "What is dragging my profit margin down",
];

export interface DisplayedMessage {
  id: string;
  role: "user" | "assistant";
  content: string;
  createdAt?: string;
  streaming?: boolean;
  error?: boolean;
}

export function fromStored(message: Message): DisplayedMessage {
  return {
    id: message.id,
    role: message.role === "user" ? "user" : "assistant",
    content: message.content,
    createdAt: message.created_at,
  };
}

export const isLocal = (mode: string | null | undefined): boolean => mode === "local";

/** What the credential-store notice says, and draws, of the prompt the first stored key may bring. */
export interface KeychainNoticeText {
  intro: string;
  field: string;
  /** The prompt's buttons; the last is the one to click. */
  buttons: string[];
  outro: string;
}

/**
 * The notice for the desktop the page runs on: a Mac asks for the keychain
 * password; elsewhere the desktop's keyring (the Secret Service) may ask to be
 * unlocked, which most desktops do by themselves at sign-in.
 */
export function keychainNotice(aiName: string, userAgent: string): KeychainNoticeText {
  if (isMac(userAgent)) {
    return {
      intro: `First time talking to ${aiName}? Your Mac will ask for your keychain password — this is normal. Vantrel stores your API key securely in the macOS Keychain, not in a file.`,
      field: 'Password for "your-username"',
      buttons: ["Deny", "Allow", "Always Allow"],
      outro: 'Click "Always Allow" and enter your Mac password. You\'ll only need to do this once.',
    };
  }
  return {
    intro: `First time talking to ${aiName}? Your desktop may ask you to unlock your keyring — this is normal. Vantrel stores your API key securely in your desktop's keyring, not in a file.`,
    field: 'Password for the "Login" keyring',
    buttons: ["Cancel", "Unlock"],
    outro: 'Enter the password you sign in with and click "Unlock". Most desktops unlock the keyring when you sign in, so you may never see this.',
  };
}

/** What goes with a question: no error bubbles, nothing empty, only role and content, the newest 10 (local) or 30. */
export function historyWindow(messages: DisplayedMessage[], mode: string | null | undefined) {
  const size = isLocal(mode) ? LOCAL_WINDOW : CLOUD_WINDOW;
  return messages
    .filter((m) => !m.error && m.content !== "")
    .map(({ role, content }) => ({ role, content }))
    .slice(-size);
}

const timeOf = (text: string | undefined): number | null => {
  if (!text) return null;
  const ms = Date.parse(text);
  return Number.isNaN(ms) ? null : ms;
};

/** A separator goes before a message written at least four hours after the one before it. */
export function separatorBefore(previous: DisplayedMessage | undefined, current: DisplayedMessage): string | null {
  const before = timeOf(previous?.createdAt);
  const at = timeOf(current.createdAt);
  if (before === null || at === null || at - before < SEPARATOR_GAP_MS) return null;
  return formatDateTime(new Date(at));
}

const months = (span: number) => `${span} ${span === 1 ? "month" : "months"}`;

/** The privacy line under the header. */
export function modeLine(
  mode: string | null | undefined,
  provider: string | null | undefined,
  summary: { transactionCount: number; customerCount: number; monthSpan: number },
  keyStore: string,
): { badge: string; text: string; counts: string } {
  const local = isLocal(mode);
  // Cloud Mode says what leaves the device, to whom, and where the key stays.
  const text = local
    ? "All processing on this device"
    : `Your questions, the recent conversation and a summary of your records go to ${providerName(provider)} (not used for training). Your API key is kept in ${keyStore}.`;
  let counts = "";
  if (summary.transactionCount > 0) {
    counts = `|${formatCount(summary.transactionCount)} transactions`;
    if (summary.customerCount > 0) counts += ` | ${summary.customerCount} customers`;
    if (summary.monthSpan !== 0) counts += ` | ${months(summary.monthSpan)}`;
  }
  return { badge: local ? "Private Mode" : "Cloud Mode", text, counts };
}

/**
 * The note under a finished answer. Without the knowledge packs (not written
 * yet) it claims no framework the answer did not have.
 */
export function informedBy(monthSpan: number, packsInstalled = true): string {
  if (!packsInstalled) {
    const data = monthSpan !== 0 ? `${months(monthSpan)} of your transaction history` : "your business data";
    return `Analysis informed by: ${data} only; the analysis frameworks are not installed yet`;
  }
  const base = "Analysis informed by: Financial Intelligence Framework, Industry Benchmarks";
  return monthSpan !== 0 ? `${base}, ${months(monthSpan)} of your transaction history` : base;
}

/**
 * What the chat says while the analyst's knowledge packs are missing: start-up
 * writes them only when the keyring answers without asking anyone.
 */
export function packsMissingNote(aiName: string, keyStore: string): string {
  return `${aiName}'s analysis frameworks are not installed yet, so answers draw on your business data alone. Vantrel installs them the next time it starts with ${keyStore} unlocked.`;
}

export const avatarLetter = (name: string): string => (name ? name.charAt(0).toUpperCase() : "K");

/** The text of a rejected call: its own message, else that the model could not be reached. */
export function rejectionText(error: unknown, aiName: string): string {
  return textOfRejection(error, `Failed to connect to ${aiName}.`);
}
