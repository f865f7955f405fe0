// Whether an assistant can answer now, and if not, why and the one thing that
// puts it right. Worked out from the chosen mode, the key store and the local
// runtime's status, apart from the views that show it: the chat's note, the
// help dialog's note, the settings card and the text of a failed answer all
// read this one state.
import type { OllamaStatus } from "../ipc/commands.generated";
import { providerName } from "./cloudPrivacy";

/** The help assistant's model on the local model server. */
export const dorroModel = "llama3.2:3b";

/** Where the runtime is fetched from: the vendor's own download page, opened in the browser. */
export const runtimeDownloadUrl = "https://ollama.com/download";

export type UnavailableKind = "no-mode" | "no-key" | "key-refused" | "not-installed" | "stopped" | "starting" | "no-model";

/** What the note offers: start the runtime, fetch it, or nothing beyond its text. */
export type ReadinessAction = "start" | "install" | null;

export type Readiness =
  | { state: "checking" }
  | { state: "ready" }
  | { state: "unavailable"; kind: UnavailableKind; reason: string; fix: string; action: ReadinessAction };

const ready: Readiness = { state: "ready" };
const checking: Readiness = { state: "checking" };
const unavailable = (kind: UnavailableKind, reason: string, fix: string, action: ReadinessAction = null): Readiness =>
  ({ state: "unavailable", kind, reason, fix, action });

/** Where the assistants are set up, as the owner is told to find it. */
export const settingsPlace = "Settings, under AI & Analysis";

/** The server holds `model` under that name, or under that name and a tag ("llama3.2:3b:q4"). */
export function holdsModel(models: readonly string[], model: string): boolean {
  return models.some((name) => name === model || name.startsWith(`${model}:`));
}

/**
 * The local runtime as an assistant needs it: installed, answering, with the
 * model. `runtime` is undefined while the status is being asked for and null
 * when asking failed (which reads as not installed: nothing answers the check).
 */
export function localReadiness(input: {
  runtime: OllamaStatus | null | undefined;
  starting: boolean;
  model: string;
  modelName: string;
  /** What else works when the runtime is missing, if anything. */
  otherwise: string;
  /** Where the model is fetched. */
  modelFix: string;
}): Readiness {
  if (input.starting) return unavailable("starting", "Local AI is starting.", "This takes up to 15 seconds.");
  const { runtime } = input;
  if (runtime === undefined) return checking;
  if (!runtime?.installed) {
    return unavailable(
      "not-installed",
      "Local AI (Ollama) is not installed on this computer.",
      `Install Ollama, then start it here${input.otherwise}.`,
      "install",
    );
  }
  if (!runtime.running) return unavailable("stopped", "Local AI is not running.", "Start it to get answers.", "start");
  if (!holdsModel(runtime.models, input.model)) {
    return unavailable("no-model", `The model ${input.modelName} is not downloaded.`, input.modelFix);
  }
  return ready;
}

/** The analyst: a chosen mode; in Cloud Mode a saved key; in Private Mode the runtime with the chosen model. */
export function analystReadiness(input: {
  mode: string | null;
  settingsLoaded: boolean;
  keyLoaded: boolean;
  keyConfigured: boolean;
  /** The provider turned the saved key down (named as `provider`, the stored provider). */
  keyRefused?: boolean;
  provider?: string | null;
  runtime: OllamaStatus | null | undefined;
  starting: boolean;
  model: string;
  modelName: string;
}): Readiness {
  if (!input.settingsLoaded) return checking;
  if (input.mode !== "local" && input.mode !== "cloud") {
    return unavailable("no-mode", "No AI mode is chosen yet.", `Choose Private Mode or Cloud Mode in ${settingsPlace}.`);
  }
  if (input.mode === "cloud") {
    if (!input.keyLoaded) return checking;
    if (!input.keyConfigured) return unavailable("no-key", "No API key is saved for Cloud Mode.", `Add one in ${settingsPlace}.`);
    if (input.keyRefused) {
      return unavailable("key-refused", `${providerName(input.provider)} refused the saved API key.`, `Add a new one in ${settingsPlace}.`);
    }
    return ready;
  }
  return localReadiness({
    runtime: input.runtime,
    starting: input.starting,
    model: input.model,
    modelName: input.modelName,
    otherwise: `, or choose Cloud Mode in ${settingsPlace}`,
    modelFix: `Download it in ${settingsPlace} (Change Model).`,
  });
}

/** The help assistant always runs on the local runtime, whatever the analyst's mode. */
export function dorroReadiness(runtime: OllamaStatus | null | undefined, starting = false): Readiness {
  return localReadiness({
    runtime,
    starting,
    model: dorroModel,
    modelName: dorroModel,
    otherwise: "",
    modelFix: `Download it with Ollama (ollama pull ${dorroModel}).`,
  });
}

/** The state and its fix as one text, for a note or a failed answer. */
export function readinessText(readiness: Readiness): string | null {
  return readiness.state === "unavailable" ? `${readiness.reason} ${readiness.fix}` : null;
}

/**
 * The text of a failed answer: when the assistant is not ready, that state and
 * its fix (whatever the transport said, which names a cause the owner cannot
 * act on); otherwise the failure's own text.
 */
export function failedAnswerText(readiness: Readiness, failure: string): string {
  // A refused key: the provider's own answer says more than the state does.
  if (readiness.state === "unavailable" && readiness.kind === "key-refused") return failure;
  return readinessText(readiness) ?? failure;
}
