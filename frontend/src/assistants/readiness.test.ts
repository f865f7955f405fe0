import { describe, expect, it } from "vitest";
import { analystReadiness, dorroReadiness, failedAnswerText, holdsModel, readinessText } from "./readiness";

const status = (installed: boolean, running: boolean, models: string[] = []) => ({ installed, running, models });

describe("holdsModel", () => {
  it.each([
    [["llama3.2:3b"], "llama3.2:3b", true],
    [["llama3.2:3b:q4_K_M"], "llama3.2:3b", true],
    [["llama3.2:3b-instruct"], "llama3.2:3b", false],
    [["llama3.2"], "llama3.2:3b", false],
    [["phi3:mini", "llama3:8b"], "llama3:8b", true],
    [[], "llama3:8b", false],
  ])("%j holds %s: %s", (models, model, held) => expect(holdsModel(models, model)).toBe(held));
});

describe("the analyst's readiness", () => {
  const base = {
    mode: "cloud" as string | null, settingsLoaded: true, keyLoaded: true, keyConfigured: false, runtime: undefined as never,
    starting: false, model: "llama3:8b", modelName: "Standard AI Model",
  };
  it.each([
    ["settings not read yet", { ...base, settingsLoaded: false }, "checking", null],
    ["no mode chosen, even with a key", { ...base, mode: null, keyConfigured: true }, "no-mode", null],
    ["cloud, key store not read yet", { ...base, keyLoaded: false }, "checking", null],
    ["cloud, a key saved", { ...base, keyConfigured: true }, "ready", null],
    ["cloud, no key", base, "no-key", null],
    ["cloud, the saved key refused", { ...base, keyConfigured: true, keyRefused: true, provider: "anthropic" }, "key-refused", null],
    ["cloud, no key, an old refusal", { ...base, keyRefused: true }, "no-key", null],
    ["local, a cloud key refused", { ...base, mode: "local", keyConfigured: true, keyRefused: true, runtime: status(true, true, ["llama3:8b"]) }, "ready", null],
    ["local, status not read yet", { ...base, mode: "local" }, "checking", null],
    ["local, status unreadable", { ...base, mode: "local", runtime: null }, "not-installed", "install"],
    ["local, not installed", { ...base, mode: "local", runtime: status(false, false) }, "not-installed", "install"],
    ["local, stopped", { ...base, mode: "local", runtime: status(true, false) }, "stopped", "start"],
    ["local, starting", { ...base, mode: "local", runtime: status(true, false), starting: true }, "starting", null],
    ["local, model missing", { ...base, mode: "local", runtime: status(true, true, ["phi3:mini"]) }, "no-model", null],
    ["local, model there", { ...base, mode: "local", runtime: status(true, true, ["llama3:8b"]) }, "ready", null],
  ])("%s", (_, input, kind, action) => {
    const readiness = analystReadiness(input);
    const seen = readiness.state === "unavailable" ? readiness.kind : readiness.state;
    expect(seen).toBe(kind);
    if (readiness.state === "unavailable") {
      expect(readiness.action).toBe(action);
      expect(readiness.fix).not.toBe("");
    }
  });

  it("names one state and one fix, in a note and in a failed answer alike", () => {
    const absent = analystReadiness({ ...base, mode: "local", runtime: status(false, false) });
    const text = "Local AI (Ollama) is not installed on this computer. Install Ollama, then start it here, or choose Cloud Mode in Settings, under AI & Analysis.";
    expect(readinessText(absent)).toBe(text);
    expect(failedAnswerText(absent, "Ollama is not running. Start it from Settings or run 'ollama serve' in your terminal.")).toBe(text);
    const noMode = analystReadiness({ ...base, mode: null });
    expect(readinessText(noMode)).toBe("No AI mode is chosen yet. Choose Private Mode or Cloud Mode in Settings, under AI & Analysis.");
    // A ready assistant's failure is the failure's own text.
    const ok = analystReadiness({ ...base, keyConfigured: true });
    expect(failedAnswerText(ok, "Invalid API key. Check Settings.")).toBe("Invalid API key. Check Settings.");
    // A refused key: the note names the provider; a later failed answer keeps the provider's own words.
    const refused = analystReadiness({ ...base, keyConfigured: true, keyRefused: true, provider: "anthropic" });
    expect(readinessText(refused)).toBe("Anthropic refused the saved API key. Add a new one in Settings, under AI & Analysis.");
    const again = 'Anthropic error (401 Unauthorized): {"type":"error","error":{"type":"authentication_error","message":"invalid x-api-key"}}';
    expect(failedAnswerText(refused, again)).toBe(again);
  });
});

describe("the help assistant's readiness", () => {
  it.each([
    [status(true, true, ["llama3.2:3b"]), "ready"],
    [status(true, true, ["llama3:8b"]), "unavailable"],
    [status(true, false), "unavailable"],
    [status(false, false), "unavailable"],
  ])("%j: %s", (runtime, state) => expect(dorroReadiness(runtime).state).toBe(state));

  it("names its own model when the server lacks it", () => {
    const readiness = dorroReadiness(status(true, true, []));
    expect(readiness.state === "unavailable" && readiness.reason).toBe("The model llama3.2:3b is not downloaded.");
  });
});
