// The AI card against a scripted back end: which commands each choice sends
// and what the card shows for each answer.
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { setTransportForTests } from "../ipc/core";
import { useApiKeyStatus, useAssistantSettings } from "../session/stores";
import { render, settle, type Rendered } from "../test/render";
import { AiSettingsCard } from "./AiSettingsCard";

interface Backend {
  settings: Record<string, string>;
  runtime: { installed: boolean; running: boolean; models: string[] };
  recommended: string | null;
  verify: (provider: string, key: string) => Promise<string>;
  saveKey: (provider: string, key: string) => Promise<null>;
  pull: () => Promise<null>;
  calls: string[];
  handlers: Map<string, number>;
}

let backend: Backend;
let shown: Rendered | null = null;

beforeEach(() => {
  backend = {
    settings: {},
    runtime: { installed: true, running: false, models: [] },
    recommended: "phi3:mini",
    verify: async (provider) => (provider === "openai" ? "OpenAI key verified successfully" : "Anthropic key verified successfully"),
    saveKey: async (provider, key) => {
      backend.settings.api_key_provider = provider;
      backend.settings.api_key_masked = `${key.slice(0, 3)}...${key.slice(-4)}`;
      return null;
    },
    pull: () => new Promise(() => {}),
    calls: [],
    handlers: new Map(),
  };
  setTransportForTests(async (cmd, args) => {
    const a = args as Record<string, string>;
    if (cmd === "plugin:event|listen") {
      backend.handlers.set(a.event, Number(a.handler));
      return backend.handlers.size;
    }
    if (cmd === "plugin:event|unlisten") return null;
    backend.calls.push(cmd === "save_setting" ? `save_setting ${a.key}=${a.value}` : cmd);
    switch (cmd) {
      case "get_setting": return backend.settings[a.key] ?? null;
      case "save_setting": backend.settings[a.key] = a.value; return null;
      case "get_api_key_status": {
        const configured = "api_key_provider" in backend.settings && "api_key_masked" in backend.settings;
        return { configured, provider: backend.settings.api_key_provider ?? null, masked_key: backend.settings.api_key_masked ?? null };
      }
      case "get_ollama_status": return backend.runtime;
      case "start_ollama": backend.runtime.running = true; return null;
      case "get_system_info":
        return { total_ram_gb: 15.5, available_disk_gb: 120.3, can_run_private: true, private_warning: true, recommended_model: backend.recommended };
      case "verify_api_key": return backend.verify(a.provider, a.key);
      case "save_api_key": return backend.saveKey(a.provider, a.key);
      case "delete_api_key":
        delete backend.settings.api_key_provider;
        delete backend.settings.api_key_masked;
        return null;
      case "pull_ollama_model": return backend.pull();
      default: throw `unexpected ${cmd}`;
    }
  });
});
afterEach(() => {
  shown?.unmount();
  shown = null;
  setTransportForTests(null);
});

async function open() {
  await useAssistantSettings.getState().refresh();
  shown = await render(<AiSettingsCard />);
  await settle();
}

const text = () => shown!.container.textContent ?? "";
/** The button named exactly, else the first whose text starts with the name. */
const button = (name: string) => {
  const all = [...shown!.container.querySelectorAll("button")];
  return all.find((b) => b.textContent === name || b.getAttribute("aria-label") === name)
    ?? all.find((b) => b.textContent?.startsWith(name))!;
};
async function click(name: string) {
  await act(async () => button(name).click());
  await settle();
}
async function type(value: string) {
  const input = shown!.container.querySelector<HTMLInputElement>("#api-key-input")!;
  await act(async () => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(input, value);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}
async function emit(event: string, payload: unknown) {
  await act(async () => window.__VANTREL_IPC__!.runCallback(backend.handlers.get(event)!, { event, id: 1, payload }));
  await settle();
}

describe("mode tiles", () => {
  it("with no mode saved shows neither panel", async () => {
    await open();
    expect(shown!.container.querySelector("[data-testid=local-panel]")).toBeNull();
    expect(shown!.container.querySelector("[data-testid=cloud-panel]")).toBeNull();
    expect(button("Private Mode").disabled).toBe(false);
    expect(button("Cloud Mode").disabled).toBe(false);
    expect(shown!.container.querySelector("[data-testid=readiness-note]")?.textContent).toContain(
      "No AI mode is chosen yet.",
    );
  });

  it("leaves the mode alone, says why and offers the runtime when it is not installed", async () => {
    backend.runtime = { installed: false, running: false, models: [] };
    await open();
    await click("Private Mode");
    expect(backend.calls.filter((c) => c.startsWith("save_setting") || c === "start_ollama")).toEqual([]);
    expect(shown!.container.querySelector("[data-testid=local-panel]")).toBeNull();
    const note = shown!.container.querySelector("[data-testid=readiness-note]");
    expect(note?.textContent).toContain("Local AI (Ollama) is not installed on this computer.");
    expect(note?.textContent).toContain("Get Ollama");
  });

  it.each([
    ["no model set", {}, "phi3:mini", ["start_ollama", "save_setting ai_mode=local", "save_setting local_model=phi3:mini"]],
    ["no model set and no recommendation", { recommended: null }, "llama3:8b", ["start_ollama", "save_setting ai_mode=local", "save_setting local_model=llama3:8b"]],
    ["a model already set", { local_model: "llama3:8b" }, "llama3:8b", ["start_ollama", "save_setting ai_mode=local"]],
  ])("switches to Private Mode with %s", async (_, given, model, writes) => {
    const { recommended, ...settings } = given as { recommended?: null; local_model?: string };
    if (recommended === null) backend.recommended = null;
    Object.assign(backend.settings, settings);
    await open();
    await click("Private Mode");
    expect(backend.calls.filter((c) => c.startsWith("save_setting") || c === "start_ollama")).toEqual(writes);
    expect(backend.settings.local_model).toBe(model);
    expect(backend.calls).not.toContain("pull_ollama_model");
    expect(text()).toContain("15.5 GB RAM");
    expect(text()).toContain("120.3 GB disk available");
    expect(text()).toContain("Local AI running");
    expect(button("Private Mode").getAttribute("aria-pressed")).toBe("true");
  });

  it("switches to Cloud Mode without a key", async () => {
    await open();
    await click("Cloud Mode");
    expect(backend.settings.ai_mode).toBe("cloud");
    expect(shown!.container.querySelector("[data-testid=cloud-panel]")).not.toBeNull();
  });
});

describe("local model downloads", () => {
  it("shows progress, then saves the model when the download ends", async () => {
    Object.assign(backend.settings, { ai_mode: "local", local_model: "llama3:8b" });
    await open();
    await click("Change Model");
    await click("Compact AI Model");
    expect(text()).toContain("Starting download...");
    expect(button("Change Model")).toBeUndefined();
    await emit("ollama-pull-progress", { status: "pulling manifest", completed: null, total: null });
    expect(text()).toContain("pulling manifest");
    expect(shown!.container.querySelector("[role=progressbar]")).toBeNull();
    await emit("ollama-pull-progress", { status: "pulling 6a0746a1ec1a", completed: 250, total: 1000 });
    expect(shown!.container.querySelector("[role=progressbar]")!.getAttribute("aria-valuenow")).toBe("25");
    await emit("ollama-pull-done", null);
    expect(backend.settings.local_model).toBe("phi3:mini");
    expect(text()).toContain("Compact AI Model");
    expect(button("Change Model")).toBeDefined();
  });

  it("choosing the active model only closes the menu", async () => {
    Object.assign(backend.settings, { ai_mode: "local", local_model: "llama3:8b" });
    await open();
    await click("Change Model");
    await click("Standard AI Model");
    expect(shown!.container.querySelector("[role=menu]")).toBeNull();
    expect(backend.calls).not.toContain("pull_ollama_model");
  });

  it("shows a refused download's text once and keeps the model", async () => {
    Object.assign(backend.settings, { ai_mode: "local", local_model: "llama3:8b" });
    let refuse!: (reason: string) => void;
    backend.pull = () => new Promise((_, reject) => (refuse = reject));
    await open();
    await click("Change Model");
    await click("Compact AI Model");
    await emit("ollama-pull-error", "Pull failed: file does not exist");
    await act(async () => refuse("Pull failed: file does not exist"));
    await settle();
    expect(shown!.container.querySelectorAll("[role=alert]")).toHaveLength(1);
    expect(text()).toContain("Pull failed: file does not exist");
    expect(backend.settings.local_model).toBe("llama3:8b");
  });
});

describe("cloud key", () => {
  beforeEach(() => {
    backend.settings.ai_mode = "cloud";
  });

  it("a refusal read back for the saved key shows until a new key is verified, and then is lifted", async () => {
    backend.settings.api_key_provider = "openai";
    backend.settings.api_key_masked = "sk-...abcd";
    backend.settings.api_key_refused = "openai:sk-...abcd";
    useApiKeyStatus.setState({ configured: false, provider: null, maskedKey: null, refused: false, loaded: false });
    await open();
    expect(text()).toContain("OpenAI refused the saved API key.");
    await type("sk-new-key-5678");
    await click("Save & Verify");
    expect(backend.settings.api_key_refused).toBe("");
    expect(text()).not.toContain("refused the saved API key");
  });

  it("verifies, saves, hides the field and shows the stored key", async () => {
    await open();
    expect(button("Save & Verify").disabled).toBe(true);
    await click("Anthropic");
    expect(shown!.container.querySelector("#api-key-input")!.getAttribute("placeholder")).toBe("sk-ant-...");
    await type("  sk-ant-test-1234  ");
    await click("Save & Verify");
    expect(backend.calls).toContain("save_api_key");
    expect(text()).toContain("Anthropic key verified successfully");
    expect(shown!.container.querySelector("#api-key-input")).toBeNull();
    // The field has gone: the focus is on what the save said, not dropped to the page.
    expect(document.activeElement?.textContent).toBe("Anthropic key verified successfully");
    expect(text()).toContain("Active key");
    expect(text()).toContain("sk-...1234");
    await click("Remove");
    expect(text()).not.toContain("Active key");
    expect(shown!.container.querySelector("#api-key-input")).not.toBeNull();
  });

  it.each([
    ["verification", () => { backend.verify = () => Promise.reject("Invalid API key. Please check and try again."); }, "Invalid API key. Please check and try again.", false],
    ["save", () => { backend.saveKey = () => Promise.reject("Failed to store API key: no keyring"); }, "Failed to store API key: no keyring", true],
    ["silent verification", () => { backend.verify = () => Promise.reject(""); }, "Verification failed", false],
    [
      "verification the provider answered with its own error",
      () => {
        backend.verify = () => Promise.reject('OpenAI error (403 Forbidden): {"error":{"message":"Project does not have access to model gpt-4o-mini","type":"invalid_request_error"}}');
      },
      'OpenAI refused the API key (403 Forbidden). It said: "Project does not have access to model gpt-4o-mini". ' +
        "The key may not be allowed to do this: check your account on platform.openai.com, or create a new key there and add it in Settings, under AI & Analysis.",
      false,
    ],
    [
      "verification the provider refused the key",
      () => {
        backend.verify = () => Promise.reject('OpenAI error (401 Unauthorized): {"error":{"message":"Incorrect API key provided: sk-wrong.","type":"invalid_request_error","code":"invalid_api_key"}}');
      },
      'OpenAI refused the API key (401 Unauthorized). It said: "Incorrect API key provided: sk-wrong." ' +
        "Create a new key on platform.openai.com and add it in Settings, under AI & Analysis.",
      false,
    ],
  ])("a failed %s shows its text and keeps the field", async (_, arrange, message, saved) => {
    arrange();
    await open();
    await type("sk-wrong");
    await click("Save & Verify");
    expect(shown!.container.querySelector("[role=alert]")!.textContent).toBe(message);
    expect(shown!.container.querySelector<HTMLInputElement>("#api-key-input")!.value).toBe("sk-wrong");
    expect(backend.calls.includes("save_api_key")).toBe(saved);
    expect(backend.settings.api_key_provider).toBeUndefined();
    await type("sk-wrong2");
    expect(shown!.container.querySelector("[role=alert]")).toBeNull();
  });

  it("Enter in the key field saves and verifies, as the button does; an empty field sends nothing", async () => {
    await open();
    const field = () => shown!.container.querySelector<HTMLInputElement>("#api-key-input")!;
    // Enter in a single-line field submits its form: what the browser does on the key press.
    const pressEnter = () => act(async () => field().form!.requestSubmit());
    await type("   ");
    await pressEnter();
    await settle();
    expect(backend.calls).not.toContain("verify_api_key");
    await type("sk-test-5678");
    await pressEnter();
    await settle();
    expect(backend.calls.filter((c) => c === "verify_api_key" || c === "save_api_key")).toEqual(["verify_api_key", "save_api_key"]);
    expect(text()).toContain("OpenAI key verified successfully");
  });

  it("preselects the stored provider", async () => {
    Object.assign(backend.settings, { api_key_provider: "anthropic", api_key_masked: "sk-...abcd" });
    await open();
    expect(button("Anthropic").getAttribute("aria-pressed")).toBe("true");
    expect(text()).toContain("Replace API Key");
    expect(useApiKeyStatus.getState().configured).toBe(true);
  });
});
