// What the AI settings card shows, worked out apart from the card so that
// each rule is tested without rendering.
import { cloudKeyText, cloudSendsText, eitherProvider, localKeepsText } from "../assistants/cloudPrivacy";
import type { PullProgress } from "../ipc/commands.generated";

export interface LocalModel {
  id: string;
  name: string;
  description: string;
  note: string;
}

/** The models the card offers for Private Mode, in the order shown. */
export const localModels: readonly LocalModel[] = [
  {
    id: "llama3:8b",
    name: "Standard AI Model",
    description: "Balanced speed and quality for most business analysis",
    note: "Recommended for 16GB+ RAM",
  },
  {
    id: "phi3:mini",
    name: "Compact AI Model",
    description: "Faster responses, optimized for lower-memory devices",
    note: "Recommended for 8–16GB RAM",
  },
];

/** Used when Private Mode is chosen and the machine gave no recommendation. */
export const fallbackModel = "llama3:8b";

/**
 * The model that answers in Private Mode: the chosen one, else the one the
 * back end falls back to when none is chosen.
 */
export const answeringModel = (id: string | null): string => id || fallbackModel;

const modelOf = (id: string | null) => localModels.find((m) => m.id === answeringModel(id));

export function modelDisplayName(id: string | null): string {
  return modelOf(id)?.name ?? answeringModel(id);
}

export function modelDescription(id: string | null): string {
  return modelOf(id)?.description ?? answeringModel(id);
}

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

export { rejectionText as errorText } from "../ipc/rejection";
