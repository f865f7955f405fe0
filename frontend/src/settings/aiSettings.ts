// What the AI settings card shows, worked out apart from the card so that
// each rule is tested without rendering.
import { cloudKeyText, cloudSendsText, eitherProvider, localKeepsText } from "../assistants/cloudPrivacy";
import type { PullProgress } from "../ipc/commands.generated";

export type Provider = "openai" | "anthropic";

export const providers: readonly { value: Provider; label: string; placeholder: string }[] = [
  { value: "openai", label: "OpenAI", placeholder: "sk-..." },
  { value: "anthropic", label: "Anthropic", placeholder: "sk-ant-..." },
];

/** The stored provider as the toggle's value: OpenAI unless Anthropic is stored. */
export function toggleProvider(stored: string | null): Provider {
  return stored === "anthropic" ? "anthropic" : "openai";
}

/** The name shown beside an active key: only "openai" reads as OpenAI. */
export function activeKeyProviderLabel(provider: string | null): string {
  return provider === "openai" ? "OpenAI" : "Anthropic";
}

export function keyPlaceholder(provider: Provider): string {
  return providers.find((p) => p.value === provider)!.placeholder;
}

/** Who receives Cloud Mode's requests: the saved key's provider, or either while no key is saved. */
export function cloudProviderLabel(keyStatus: { configured: boolean; provider: string | null }): string {
  return keyStatus.configured ? activeKeyProviderLabel(keyStatus.provider) : eitherProvider;
}

/**
 * The privacy note of the Advanced card. In Cloud Mode (or before a mode is
 * chosen, when questions would go to the cloud) it says what leaves the device,
 * to whom, and where the key is kept.
 */
export function advancedNote(mode: string | null, aiName: string, provider: string, keyStore: string): string {
  return mode === "local"
    ? localKeepsText
    : `Your API key powers ${aiName}'s thinking. ${cloudSendsText(aiName, provider)} Your records themselves stay in the database on this device. ${cloudKeyText(keyStore, provider)}`;
}

export type { PullProgress };

export interface ProgressView {
  status: string;
  /** Whole percent for the bar, or null for the spinner. */
  percent: number | null;
}

export function progressView(progress: Partial<PullProgress> | null): ProgressView {
  const status = progress?.status ? progress.status : "Starting download...";
  const completed = progress?.completed ?? 0;
  const total = progress?.total ?? 0;
  const percent = completed && total ? Math.round((completed / total) * 100) : null;
  return { status, percent };
}

