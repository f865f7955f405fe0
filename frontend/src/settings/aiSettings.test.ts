import { describe, expect, it } from "vitest";
import { modelDescription, modelDisplayName } from "../assistants/localModels";
import { activeKeyProviderLabel, advancedNote, cloudProviderLabel, keyPlaceholder, progressView, toggleProvider } from "./aiSettings";
import { rejectionText } from "../ipc/rejection";

describe("model names", () => {
  it.each([
    ["llama3:8b", "Standard AI Model", "Balanced speed and quality for most business analysis"],
    ["phi3:mini", "Compact AI Model", "Faster responses, optimized for lower-memory devices"],
    ["mistral:7b", "mistral:7b", "mistral:7b"],
    // None chosen: the back end answers with its default model, so that is the one named.
    ["", "Standard AI Model", "Balanced speed and quality for most business analysis"],
    [null, "Standard AI Model", "Balanced speed and quality for most business analysis"],
  ])("%s reads as %s", (id, name, description) => {
    expect(modelDisplayName(id)).toBe(name);
    expect(modelDescription(id)).toBe(description);
  });
});

describe("download progress", () => {
  it.each([
    [null, "Starting download...", null],
    [{ status: "", completed: null, total: null }, "Starting download...", null],
    [{ status: "pulling manifest", completed: null, total: null }, "pulling manifest", null],
    [{ status: "pulling abc", completed: 0, total: 100 }, "pulling abc", null],
    [{ status: "pulling abc", completed: 50, total: null }, "pulling abc", null],
    [{ status: "pulling abc", completed: 1, total: 3 }, "pulling abc", 33],
    [{ status: "pulling abc", completed: 2, total: 3 }, "pulling abc", 67],
    [{ status: "pulling abc", completed: 4_000_000_000, total: 4_000_000_000 }, "pulling abc", 100],
  ])("%j shows %s with %s percent", (progress, status, percent) => {
    expect(progressView(progress)).toEqual({ status, percent });
  });
});

describe("provider texts", () => {
  it.each([
    [null, "openai", "Anthropic"],
    ["openai", "openai", "OpenAI"],
    ["anthropic", "anthropic", "Anthropic"],
    ["other", "openai", "Anthropic"],
  ])("stored %s: toggle %s, active key %s", (stored, toggle, label) => {
    expect(toggleProvider(stored)).toBe(toggle);
    expect(activeKeyProviderLabel(stored)).toBe(label);
  });

  it("gives each provider its own placeholder ending in three dots", () => {
    expect(keyPlaceholder("openai")).toMatch(/^sk-.*\.\.\.$/);
    expect(keyPlaceholder("anthropic")).toMatch(/^sk-ant-.*\.\.\.$/);
    expect(keyPlaceholder("openai")).not.toBe(keyPlaceholder("anthropic"));
  });
});

describe("advanced note", () => {
  const cloud = (provider: string) =>
    `Your API key powers Ava's thinking. Each question you ask Ava goes to ${provider} together with the recent conversation and a summary of your records: your business profile, bank balances, recent transactions and customers with their totals. Your records themselves stay in the database on this device. Your API key is kept in your desktop's keyring, not in a file, and is sent only to ${provider}, with each request.`;
  const none = { configured: false, provider: null };
  it.each([
    ["local", none, "All AI processing happens locally on your device. Your data never leaves this machine."],
    ["cloud", { configured: true, provider: "anthropic" }, cloud("Anthropic")],
    ["cloud", { configured: true, provider: "openai" }, cloud("OpenAI")],
    [null, none, cloud("OpenAI or Anthropic (the provider of your API key)")],
  ])("mode %s, key %j", (mode, key, text) => {
    const note = advancedNote(mode, "Ava", cloudProviderLabel(key), "your desktop's keyring");
    expect(note).toBe(text);
    expect(note).not.toMatch(/never leaves this device|never saved to disk|not transmitted/i);
  });
});

describe("error text", () => {
  it.each([
    ["Invalid API key. Please check and try again.", "Invalid API key. Please check and try again."],
    [new Error("Network error: refused"), "Network error: refused"],
    ["", "Verification failed"],
    [undefined, "Verification failed"],
    [{ code: 1 }, "Verification failed"],
  ])("%j gives %s", (reason, text) => expect(rejectionText(reason, "Verification failed")).toBe(text));
});
