// Whether an assistant can answer now, and if not, why and where to put it
// right. Worked out from the key store and the local runtime's status, apart
// from the views that show it.
import type { OllamaStatus } from "../ipc/commands.generated";

/** The help assistant's model on the local model server. */
export const dorroModel = "llama3.2:3b";

export type Readiness =
  | { state: "checking" }
  | { state: "ready" }
  | { state: "unavailable"; reason: string; fix: string; canStart: boolean };

const ready: Readiness = { state: "ready" };
const checking: Readiness = { state: "checking" };
const unavailable = (reason: string, fix: string, canStart = false): Readiness =>
  ({ state: "unavailable", reason, fix, canStart });

/** The server holds `model` under that name, or under that name and a tag ("llama3.2:3b:q4"). */
export function holdsModel(models: readonly string[], model: string): boolean {
  return models.some((name) => name === model || name.startsWith(`${model}:`));
}

/**
 * The local runtime as an assistant needs it: installed, answering, with the
 * model. `runtime` is undefined while the status is being asked for and null
 * when asking failed.
 */
export function localReadiness(
  runtime: OllamaStatus | null | undefined,
  model: string,
  modelName: string,
  where: { runtime: string; model: string },
): Readiness {
  if (runtime === undefined) return checking;
  if (!runtime?.installed) return unavailable("Local AI (Ollama) is not installed on this computer.", where.runtime);
  if (!runtime.running) return unavailable("Local AI is not running.", "Start it to get answers.", true);
  if (!holdsModel(runtime.models, model)) return unavailable(`The model ${modelName} is not downloaded.`, where.model);
  return ready;
}

/** The analyst: in Cloud Mode a saved key; in Private Mode the runtime with the chosen model. */
export function analystReadiness(input: {
  local: boolean;
  keyLoaded: boolean;
  keyConfigured: boolean;
  runtime: OllamaStatus | null | undefined;
  model: string;
  modelName: string;
}): Readiness {
  if (!input.local) {
    if (!input.keyLoaded) return checking;
    return input.keyConfigured
      ? ready
      : unavailable("No API key is saved for Cloud Mode.", "Add one in Settings, under AI & Analysis.");
  }
  return localReadiness(input.runtime, input.model, input.modelName, {
    runtime: "Install Ollama, or choose Cloud Mode in Settings, under AI & Analysis.",
    model: "Download it in Settings, under AI & Analysis (Change Model).",
  });
}

/** The help assistant always runs on the local runtime, whatever the analyst's mode. */
export function dorroReadiness(runtime: OllamaStatus | null | undefined): Readiness {
  return localReadiness(runtime, dorroModel, dorroModel, {
    runtime: "Install Ollama to use Dorro.",
    model: `Download it with Ollama (ollama pull ${dorroModel}).`,
  });
}
