// What Cloud Mode sends, to whom, and where the API key is kept, in the words
// the settings card and the analyst's header share.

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
