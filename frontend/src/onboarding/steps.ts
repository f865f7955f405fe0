// The wizard's answers, its step list and the fixed texts of its steps.
import { cloudModels, cloudSendsText, eitherProvider, localKeepsText } from "../assistants/cloudPrivacy";
import { localModels } from "../assistants/localModels";
import { otherAwardId, otherAwardName } from "./awards";

export interface OnboardingData {
  country: string;
  countryName: string;
  fairWorkAward: string;
  fairWorkAwardName: string;
  aiName: string;
  aiMode: string;
}

export const initialOnboardingData: OnboardingData = {
  country: "",
  countryName: "",
  fairWorkAward: "",
  fairWorkAwardName: "",
  aiName: "Kavel",
  aiMode: "local",
};

export type StepId = "country" | "award" | "meet-kavel" | "xero";

export interface OnboardingStep {
  id: StepId;
  label: string;
}

const everyStep: readonly OnboardingStep[] = [
  { id: "country", label: "Country" },
  { id: "award", label: "Award" },
  { id: "meet-kavel", label: "Meet Kavel" },
  { id: "xero", label: "Data Source" },
];

/** The steps the wizard goes through: the award only for an Australian business. */
export function onboardingStepsFor(country: string): OnboardingStep[] {
  return everyStep.filter((s) => s.id !== "award" || country === "AU");
}

export interface IndicatorStep extends OnboardingStep {
  skipped: boolean;
}

/**
 * What the step indicator lists: every step, from the first step on, so the
 * list does not change under the user's eyes. A step the chosen country does
 * not take is marked skipped; before a country is chosen none is.
 */
export function indicatorStepsFor(country: string): IndicatorStep[] {
  const taken = new Set(onboardingStepsFor(country).map((s) => s.id));
  return everyStep.map((s) => ({ ...s, skipped: country !== "" && !taken.has(s.id) }));
}

/** The entry after `current`, or null on the last (and for an id not in the list). */
export function nextStepId(steps: readonly OnboardingStep[], current: StepId): StepId | null {
  const i = steps.findIndex((s) => s.id === current);
  return i >= 0 && i + 1 < steps.length ? steps[i + 1].id : null;
}

export function previousStepId(steps: readonly OnboardingStep[], current: StepId): StepId | null {
  const i = steps.findIndex((s) => s.id === current);
  return i > 0 ? steps[i - 1].id : null;
}

export function mergeAnswers(data: OnboardingData, partial: Partial<OnboardingData>): OnboardingData {
  return { ...data, ...partial };
}

/** The country step's merge: any country but Australia clears the award. */
export function mergeCountryAnswers(data: OnboardingData, partial: Partial<OnboardingData>): OnboardingData {
  const next = { ...data, ...partial };
  if (next.country !== "AU") {
    next.fairWorkAward = "";
    next.fairWorkAwardName = "";
  }
  return next;
}

export const somethingElseChoice: Partial<OnboardingData> = {
  fairWorkAward: otherAwardId,
  fairWorkAwardName: otherAwardName,
};

/** The assistant name saved for an answer: an empty one is "Kavel"; blanks stay as typed. */
export const savedAssistantName = (aiName: string): string => aiName || "Kavel";

export function countryHeading(userName: string): string {
  const first = userName ? userName.split(" ")[0] : "";
  return first ? `Hi ${first}, where is your business based?` : "Where is your business based?";
}

export const analystFeatures: readonly { label: string; description: string }[] = [
  { label: "Financial analysis", description: "Revenue, expenses, profitability breakdowns" },
  { label: "KPI tracking", description: "Key metrics monitoring and trend alerts" },
  { label: "Strategic recommendations", description: "Data-driven advice tailored to your business" },
];

export const modeColors = { local: "#6B8F71", cloud: "#7BA3C9" } as const;

export const modeComparisonRows: readonly { label: string; local: string; cloud: string }[] = [
  { label: "Cost", local: "Free", cloud: "~$0.01–0.05 per query" },
  { label: "Speed", local: "5–30 seconds", cloud: "1–5 seconds" },
  { label: "Hardware", local: "8 GB+ RAM, Ollama installed", cloud: "Any computer" },
  { label: "Requires", local: "No internet needed", cloud: "Internet + API key" },
  {
    label: "Models",
    local: localModels.map((m) => `${m.name} (${m.id})`).join(", "),
    cloud: cloudModels.map((m) => `${m.provider} ${m.model}`).join(", "),
  },
];

/** What the chosen mode keeps or sends, under the two mode cards. */
export function modeNote(aiMode: string, aiName: string): string {
  const what = aiMode === "cloud" ? cloudSendsText(savedAssistantName(aiName), eitherProvider) : localKeepsText;
  return `${what} You can switch anytime in Settings.`;
}

/**
 * The note in place of the mode's when Private was picked on a computer
 * without the local runtime: no mode is stored then (the save takes Private
 * as Settings takes it), so the card does not show as chosen, and this says why.
 */
export const privateUnavailableNote =
  "Private needs Local AI on this computer, so no mode is saved yet. Choose Cloud, or install Ollama and choose Private in Settings anytime.";

/** The comparison's closing note: its bold lead, then what Cloud sends and to whom. */
export function comparisonNote(aiName: string): { lead: string; text: string } {
  return {
    lead: "Only Private keeps your data on this computer.",
    text: cloudSendsText(savedAssistantName(aiName), eitherProvider),
  };
}
