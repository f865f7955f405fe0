// What each mode keeps and sends, to whom, where the API key is kept, and
// which models answer: the words that Settings, the analyst's header and
// onboarding share, so that no screen says it differently.

/** Mac or not: the page learns the desktop it runs on only from its user agent. */
export const isMac = (userAgent: string): boolean => /Macintosh|Mac OS X/.test(userAgent);

/** Where the API key is kept: the Mac's keychain, elsewhere the desktop's keyring (the Secret Service). */
export function keyStoreName(userAgent: string): string {
  return isMac(userAgent) ? "the macOS Keychain" : "your desktop's keyring";
}

/** The provider a stored key belongs to, as the analyst's header names it: OpenAI unless Anthropic. */
export function providerName(provider: string | null | undefined): string {
  return provider === "anthropic" ? "Anthropic" : "OpenAI";
}

/** What goes to the provider with each question. */
export function cloudSendsText(aiName: string, provider: string): string {
  return `Each question you ask ${aiName} goes to ${provider} together with the recent conversation and a summary of your records: your business profile, bank balances, recent transactions and customers with their totals.`;
}

/** Where the key lives and where it goes. */
export function cloudKeyText(keyStore: string, provider: string): string {
  return `Your API key is kept in ${keyStore}, not in a file, and is sent only to ${provider}, with each request.`;
}

/** Who receives Cloud Mode's questions before a key is saved, and so its provider known. */
export const eitherProvider = "OpenAI or Anthropic (the provider of your API key)";

/** What Private Mode keeps. */
export const localKeepsText = "All AI processing happens locally on your device. Your data never leaves this machine.";

/** What each provider says of data sent through its API, with its policy. */
export const providerPolicies: readonly { provider: string; text: string; policy: string; url: string }[] = [
  {
    provider: "OpenAI",
    text: "OpenAI does not use data sent through its API to train its models.",
    policy: "OpenAI privacy policy",
    url: "https://openai.com/policies/privacy-policy",
  },
  {
    provider: "Anthropic",
    text: "Anthropic does not train its models on data sent through its API.",
    policy: "Anthropic privacy policy",
    url: "https://www.anthropic.com/legal/privacy",
  },
];

/**
 * The model that answers in Cloud Mode for each provider: the chat models the
 * back end asks for (src/ai/chat_stream.hpp).
 */
export const cloudModels: readonly { provider: string; model: string }[] = [
  { provider: "OpenAI", model: "GPT-4o mini" },
  { provider: "Anthropic", model: "Claude Sonnet 4.5" },
];
