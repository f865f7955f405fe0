import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { setTransportForTests } from "../ipc/core";
import { REFUSED_KEY_SETTING, useApiKeyStatus, useAssistantSettings, useComplianceStats, useDataStatus } from "./stores";

type Handler = (args: Record<string, unknown>) => unknown;
let handlers: Record<string, Handler>;
let calls: string[];

beforeEach(() => {
  calls = [];
  handlers = {};
  setTransportForTests(async (cmd, args) => {
    calls.push(cmd);
    const h = handlers[cmd];
    if (!h) throw `Command ${cmd} not found`;
    return h(args);
  });
  // Fresh stores for every case.
  useAssistantSettings.setState({ mode: null, localModel: null, aiName: "Kavel", loaded: false });
  useComplianceStats.setState({ stats: null, loaded: false });
  useDataStatus.setState({ transactionCount: 0, customerCount: 0, monthSpan: 0, loading: false, loaded: false });
  useApiKeyStatus.setState({ configured: false, provider: null, maskedKey: null, refused: false, loaded: false });
});
afterEach(() => setTransportForTests(null));

describe("useAssistantSettings.refresh", () => {
  it.each([
    [{ ai_mode: "local", local_model: "llama3.1:8b", ai_name: "Ada" }, { mode: "local", localModel: "llama3.1:8b", aiName: "Ada" }],
    [{ ai_mode: "", local_model: null, ai_name: "" }, { mode: null, localModel: null, aiName: "Kavel" }],
    [{ ai_mode: null, local_model: null, ai_name: null }, { mode: null, localModel: null, aiName: "Kavel" }],
  ])("settings %j → %j", async (settings, expected) => {
    handlers.get_setting = (a) => (settings as Record<string, unknown>)[a.key as string];
    await useAssistantSettings.getState().refresh();
    expect(useAssistantSettings.getState()).toMatchObject({ ...expected, loaded: true });
  });

  it("falls back to the defaults when a read fails", async () => {
    useAssistantSettings.setState({ mode: "cloud", aiName: "Ada" });
    handlers.get_setting = (a) => {
      if (a.key === "ai_name") throw "Failed to lock database connection: poisoned";
      return "cloud";
    };
    await useAssistantSettings.getState().refresh();
    expect(useAssistantSettings.getState()).toMatchObject({ mode: null, localModel: null, aiName: "Kavel", loaded: true });
  });
});

describe("useComplianceStats", () => {
  const stats = { total_documents: 4, expiring_soon: 1, expiring_very_soon: 2, expired: 1, compliance_score: 50 };

  it("refresh marks loaded at once and fetches the figures", async () => {
    let release!: () => void;
    handlers.get_compliance_dashboard_stats = () => new Promise((r) => (release = () => r(stats)));
    await useComplianceStats.getState().refresh();
    expect(useComplianceStats.getState()).toMatchObject({ loaded: true, stats: null });
    release();
    await new Promise((r) => setTimeout(r, 0));
    expect(useComplianceStats.getState().stats).toEqual(stats);
  });

  it("a failed read keeps the figures it had", async () => {
    useComplianceStats.setState({ stats });
    await useComplianceStats.getState().refreshStats();
    expect(useComplianceStats.getState().stats).toEqual(stats);
  });
});

describe("useDataStatus.refresh", () => {
  it.each([
    [[], 0],
    [["2024-01-01"], 1],
    [["2024-03-01", "2024-01-01"], 2],
    [["2024-03-01", "not a date"], 1],
  ])("dates %j → monthSpan %i", async (dates, span) => {
    handlers.get_transactions = () => dates.map((date) => ({ date }));
    handlers.get_customers = () => [{}, {}];
    await useDataStatus.getState().refresh();
    expect(useDataStatus.getState()).toMatchObject({
      transactionCount: dates.length, customerCount: 2, monthSpan: span, loading: false, loaded: true,
    });
  });

  it("counts every transaction, and reads again once for asks made while a read runs", async () => {
    const limits: unknown[] = [];
    let stored = [{ date: "2024-01-01" }, { date: "2024-02-01" }];
    handlers.get_transactions = (a) => (limits.push(a.limit), stored);
    handlers.get_customers = () => [];
    const first = useDataStatus.getState().refresh();
    // An upload is deleted while the first read is on its way: the counts must follow.
    stored = [{ date: "2024-01-01" }];
    const second = useDataStatus.getState().refresh();
    const third = useDataStatus.getState().refresh();
    await Promise.all([first, second, third]);
    expect(limits).toEqual([2147483647, 2147483647]);
    expect(useDataStatus.getState()).toMatchObject({ transactionCount: 1, loading: false, loaded: true });
    // Nothing left running: the next ask reads at once.
    await useDataStatus.getState().refresh();
    expect(limits).toHaveLength(3);
  });

  it("keeps the counts on failure", async () => {
    useDataStatus.setState({ transactionCount: 5, customerCount: 3, monthSpan: 2 });
    handlers.get_transactions = () => { throw "Failed to query transactions: locked"; };
    handlers.get_customers = () => [];
    await useDataStatus.getState().refresh();
    expect(useDataStatus.getState()).toMatchObject({ transactionCount: 5, customerCount: 3, monthSpan: 2, loading: false, loaded: true });
  });
});

describe("useApiKeyStatus.refresh", () => {
  it("copies the status and resets on failure", async () => {
    handlers.get_api_key_status = () => ({ configured: true, provider: "anthropic", masked_key: "sk-…abcd" });
    await useApiKeyStatus.getState().refresh();
    expect(useApiKeyStatus.getState()).toMatchObject({ configured: true, provider: "anthropic", maskedKey: "sk-…abcd" });
    handlers.get_api_key_status = () => { throw "db"; };
    await useApiKeyStatus.getState().refresh();
    expect(useApiKeyStatus.getState()).toMatchObject({ configured: false, provider: null, maskedKey: null });
  });
});

describe("a refused key, kept across page loads", () => {
  const status = { configured: true, provider: "openai", masked_key: "sk-proj...abcd" };
  let settings: Record<string, string>;
  beforeEach(() => {
    settings = {};
    handlers.get_api_key_status = () => status;
    handlers.get_setting = (args) => settings[args.key as string] ?? null;
    handlers.save_setting = (args) => {
      settings[args.key as string] = args.value as string;
      return null;
    };
  });
  // Nothing to wait for when nothing is written: every call the refusal could start has begun once
  // the tasks queued before this one have run.
  const settled = () => new Promise((resolve) => setTimeout(resolve, 0));

  it.each([
    ["the refused key is still the saved one", "openai:sk-proj...abcd", status, true],
    ["another key was saved since", "openai:sk-proj...wxyz", status, false],
    ["the same mask under the other provider", "anthropic:sk-proj...abcd", status, false],
    ["the refusal was cleared", "", status, false],
    ["no key is saved now", "openai:sk-proj...abcd", { configured: false, provider: null, masked_key: null }, false],
  ])("%s: refused %s", async (_, stored, keyStatus, refused) => {
    settings[REFUSED_KEY_SETTING] = stored as string;
    handlers.get_api_key_status = () => keyStatus;
    await useApiKeyStatus.getState().refresh();
    expect(useApiKeyStatus.getState().refused).toBe(refused);
  });

  it("a refusal is written for the key it was given for, and a new page load still sees it until it is lifted", async () => {
    await useApiKeyStatus.getState().refresh();
    useApiKeyStatus.getState().setRefused(true);
    await vi.waitFor(() => expect(settings[REFUSED_KEY_SETTING]).toBe("openai:sk-proj...abcd"));
    // A new page: nothing in memory, the refusal read back.
    useApiKeyStatus.setState({ configured: false, provider: null, maskedKey: null, refused: false, loaded: false });
    await useApiKeyStatus.getState().refresh();
    expect(useApiKeyStatus.getState().refused).toBe(true);
    useApiKeyStatus.getState().setRefused(false);
    await vi.waitFor(() => expect(settings[REFUSED_KEY_SETTING]).toBe(""));
    await useApiKeyStatus.getState().refresh();
    expect(useApiKeyStatus.getState().refused).toBe(false);
  });

  it("an answer after an answer writes nothing", async () => {
    await useApiKeyStatus.getState().refresh();
    calls = [];
    useApiKeyStatus.getState().setRefused(false);
    await settled();
    expect(calls).not.toContain("save_setting");
  });
});
