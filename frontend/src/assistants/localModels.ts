// The local models Private Mode offers, and which of them answers: read by the assistants'
// readiness, the AI settings card and onboarding alike.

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
