// Private Mode is taken one way wherever the owner chooses it (Settings, the
// onboarding wizard): only on a computer that has the local runtime, which is
// started when it is stopped, with the model recommended for the computer
// when none is chosen yet. Without the runtime nothing is stored, and the
// caller shows the runtime's readiness note, which says what is missing and
// offers it.
import type { Call } from "../ipc/commands";
import type { OllamaStatus } from "../ipc/commands.generated";
import { fallbackModel } from "./localModels";

export interface PrivateModeOutcome {
  /** Whether `ai_mode` is now "local". */
  taken: boolean;
  /** The runtime as it was asked for, for the page's one view of it. */
  runtime: OllamaStatus;
}

/** Takes Private Mode if this computer can run it; rejects, with nothing stored, when the runtime cannot be asked. */
export async function takePrivateMode(call: Call, localModel: string | null): Promise<PrivateModeOutcome> {
  const runtime = await call("get_ollama_status");
  if (!runtime.installed) return { taken: false, runtime };
  // A start that fails shows in the runtime's status afterwards; the choice stands.
  if (!runtime.running) await call("start_ollama").catch(() => {});
  await call("save_setting", { key: "ai_mode", value: "local" });
  if (!localModel) {
    const info = await call("get_system_info").catch(() => null);
    await call("save_setting", { key: "local_model", value: info?.recommended_model ?? fallbackModel });
  }
  return { taken: true, runtime };
}
