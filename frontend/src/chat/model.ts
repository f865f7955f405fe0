// The chat screen's pure parts: displayed messages, the history window sent
// with a question, date separators and the mode line's texts.
import { recordTimeMs } from "../lib/calendar";
import { formatDateTime } from "../lib/format";
import { isMac, providerName } from "../assistants/cloudPrivacy";
import type { Message } from "../ipc/commands.generated";
import type { ContextWords } from "../assistants/contextWords";
import { rejectionText as textOfRejection } from "../ipc/rejection";
import { displayName } from "../figures/figures";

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
  /** The knowledge packs that went with the question, by name; unknown for answers of earlier visits. */
  packs?: string[];
}

/**
 * The stored role of a failed answer: kept with the conversation so that it is
 * still there when the owner comes back, shown as an error, never sent to the
 * model with later questions.
 */
export const ERROR_ROLE = "error";

export function fromStored(message: Message): DisplayedMessage {
  const failed = message.role === ERROR_ROLE;
  return {
    id: message.id,
    role: message.role === "user" ? "user" : "assistant",
    content: message.content,
    createdAt: message.created_at,
    ...(failed ? { error: true } : {}),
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

/**
 * What goes with a question: no error bubbles, nothing empty, only role and
 * content, the newest 10 (local) or 30. A question that got no answer (its
 * answer failed) goes too, never as two questions in a row: the model would
 * read them as one turn and answer the old one as well.
 */
export function historyWindow(messages: DisplayedMessage[], mode: string | null | undefined) {
  const size = isLocal(mode) ? LOCAL_WINDOW : CLOUD_WINDOW;
  const kept = messages.filter((m) => !m.error && m.content !== "");
  return kept
    .filter((m, i) => !(m.role === "user" && kept[i + 1]?.role === "user"))
    .map(({ role, content }) => ({ role, content }))
    .slice(-size);
}

const timeOf = (text: string | undefined): number | null => (text ? recordTimeMs(text) : null);

/** A separator goes before a message written at least four hours after the one before it. */
export function separatorBefore(previous: DisplayedMessage | undefined, current: DisplayedMessage): string | null {
  const before = timeOf(previous?.createdAt);
  const at = timeOf(current.createdAt);
  if (before === null || at === null || at - before < SEPARATOR_GAP_MS) return null;
  return formatDateTime(new Date(at));
}

/** The privacy line under the header; none while no mode is chosen (nothing is sent then). */
export function modeLine(
  mode: string | null | undefined,
  provider: string | null | undefined,
  keyStore: string,
): { badge: string; text: string } | null {
  if (mode !== "local" && mode !== "cloud") return null;
  const local = isLocal(mode);
  // Cloud Mode says what leaves the device, to whom, and where the key stays.
  const text = local
    ? "All processing on this device"
    : `Your questions, the recent conversation and a summary of your records go to ${providerName(provider)} (not used for training). Your API key is kept in ${keyStore}.`;
  return { badge: local ? "Private Mode" : "Cloud Mode", text };
}

const packTitles: Readonly<Record<string, string>> = {
  core: "Financial Intelligence Framework",
  profitability: "Profitability Framework",
  cashflow: "Cash Flow Framework",
  revenue: "Revenue Framework",
  concentration: "Customer Concentration Framework",
  health_scoring: "Health Scoring Framework",
};

/** How a knowledge pack is named to the owner; an industry's benchmarks all go by one name. */
export function packTitle(name: string): string {
  if (name.startsWith("benchmarks/")) return "Industry Benchmarks";
  return Object.hasOwn(packTitles, name) ? packTitles[name] : displayName(name);
}

/**
 * The note under a finished answer: the knowledge packs that went with its
 * question, as the back end reported them (a pack that did not load is not
 * among them), and the records that went with it.
 */
export function informedBy(words: ContextWords | null, packs: readonly string[], packsInstalled = true): string {
  const records = words
    ? [words.transactions, words.customers, words.totals].filter(Boolean).join(", ")
    : "no business records yet";
  const titles = [...new Set(packs.map(packTitle))];
  if (titles.length > 0) return `Analysis informed by: ${[...titles, records].join(", ")}`;
  const only = `Analysis informed by: ${words ? `${records} only` : records}`;
  return packsInstalled ? only : `${only}; the analysis frameworks are not installed yet`;
}

/** The empty conversation's greeting: with records, what it can answer; without, where they come from. */
export function emptyGreeting(words: ContextWords | null): string {
  return words
    ? "I have access to your business data. Ask me about revenue, expenses, customers, or anything else in your numbers."
    : "I don't have any of your business data yet. Import your records or connect your accounting software in Data Sources, then ask me about revenue, expenses, customers, or anything else in your numbers.";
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
