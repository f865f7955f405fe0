import { describe, expect, it } from "vitest";
import { analystReadiness, dorroReadiness, holdsModel } from "./readiness";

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
  const base = { keyLoaded: true, keyConfigured: false, runtime: undefined, model: "llama3:8b", modelName: "Standard AI Model" };
  it.each([
    ["cloud, key store not read yet", { ...base, local: false, keyLoaded: false }, "checking", undefined],
    ["cloud, a key saved", { ...base, local: false, keyConfigured: true }, "ready", undefined],
    ["cloud, no key", { ...base, local: false }, "unavailable", "No API key is saved for Cloud Mode."],
    ["local, status not read yet", { ...base, local: true }, "checking", undefined],
    ["local, status unreadable", { ...base, local: true, runtime: null }, "unavailable", "Local AI (Ollama) is not installed on this computer."],
    ["local, not installed", { ...base, local: true, runtime: status(false, false) }, "unavailable", "Local AI (Ollama) is not installed on this computer."],
    ["local, stopped", { ...base, local: true, runtime: status(true, false) }, "unavailable", "Local AI is not running."],
    ["local, model missing", { ...base, local: true, runtime: status(true, true, ["phi3:mini"]) }, "unavailable", "The model Standard AI Model is not downloaded."],
    ["local, model there", { ...base, local: true, runtime: status(true, true, ["llama3:8b"]) }, "ready", undefined],
  ])("%s", (_, input, state, reason) => {
    const readiness = analystReadiness(input);
    expect(readiness.state).toBe(state);
    if (readiness.state === "unavailable") {
      expect(readiness.reason).toBe(reason);
      expect(readiness.fix).not.toBe("");
    }
  });

  it("offers to start only a runtime that is installed and stopped", () => {
    const stopped = analystReadiness({ ...base, local: true, runtime: status(true, false) });
    const absent = analystReadiness({ ...base, local: true, runtime: status(false, false) });
    expect(stopped.state === "unavailable" && stopped.canStart).toBe(true);
    expect(absent.state === "unavailable" && absent.canStart).toBe(false);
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
