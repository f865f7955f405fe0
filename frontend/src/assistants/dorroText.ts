// Texts of the setup and help assistant's conversation, apart from the view.

export type DorroMode = "help" | "onboarding";

export const dorroGreetings: Record<DorroMode, string> = {
  help: "Hi! I'm Dorro, your Vantrel assistant. How can I help you today?",
  onboarding:
    "Hi! I'm Dorro, and I'll help you get Vantrel set up for your business. This will only take 2-3 minutes. First up — what country is your business based in?",
};

export const onboardingCompleteMarker = "[ONBOARDING_COMPLETE]";

/**
 * A message as shown: the configuration markers (every "[CONFIGURE…]" up to
 * its closing bracket, "[CONFIGURE_AI…]" included) and the completion marker
 * removed, then trimmed. The conversation itself keeps the text unchanged.
 */
export function visibleText(content: string): string {
  return content.replace(/\[CONFIGURE[^\]]*\]/g, "").split(onboardingCompleteMarker).join("").trim();
}

/**
 * The assistant's turn that stands in for a reply that failed. An error that
 * ends its own sentence keeps its stop; no second one is added.
 */
export function failedReplyText(error: string): string {
  const text = error.trimEnd();
  return `Sorry, I ran into an issue: ${text}${/[.!?]$/.test(text) ? "" : "."} Could you try again?`;
}

