import { describe, expect, it } from "vitest";
import { initialOnboardingData, type OnboardingData } from "./steps";
import { fakeCall } from "../test/fakeCall";
import type { OllamaStatus } from "../ipc/commands.generated";
import { saveAssistant, saveAward, saveCompletion, saveCountry, type HostedOrganization } from "./saves";

type Runtime = OllamaStatus;

function fakes(opts: { business?: unknown; failing?: string[]; orgId?: string | null; runtime?: Runtime; localModel?: string | null } = {}) {
  const log: string[] = [];
  const fail = (name: string) => {
    if (opts.failing?.includes(name)) throw `${name} failed`;
  };
  const { call } = fakeCall({
    get_business: () => {
      log.push("get_business");
      fail("get_business");
      return opts.business === undefined ? { id: "b1" } : opts.business;
    },
    update_business: (args: Record<string, unknown>) => {
      log.push(`update_business ${JSON.stringify(args)}`);
      fail("update_business");
      return null;
    },
    get_setting: ({ key }: Record<string, unknown>) => {
      log.push(`get_setting ${key}`);
      return opts.localModel ?? null;
    },
    get_ollama_status: () => {
      log.push("get_ollama_status");
      fail("get_ollama_status");
      return opts.runtime ?? { installed: false, running: false, models: [] };
    },
    start_ollama: () => {
      log.push("start_ollama");
      return null;
    },
    get_system_info: () => ({ recommended_model: "phi3:mini" }),
    save_setting: ({ key, value }: Record<string, unknown>) => {
      log.push(`save_setting ${key}=${value}`);
      fail(`save_setting ${key}`);
      return null;
    },
  });
  const hosted: HostedOrganization = {
    resolve: async () => {
      log.push("resolve");
      return opts.orgId === undefined ? "org-1" : opts.orgId;
    },
    write: async (orgId, fields) => {
      log.push(`write ${orgId} ${JSON.stringify(fields)}`);
      return !opts.failing?.includes("write");
    },
  };
  return { client: call, hosted, log };
}

const answers = (over: Partial<OnboardingData>): OnboardingData => ({ ...initialOnboardingData, ...over });

describe("step saves", () => {
  it("country: local row, then the organisation", async () => {
    const f = fakes();
    await saveCountry(answers({ country: "NZ" }), f.client, f.hosted);
    expect(f.log).toEqual(["get_business", 'update_business {"id":"b1","country":"NZ"}', "resolve", 'write org-1 {"country":"NZ"}']);
  });

  it("country without a business row still writes the organisation", async () => {
    const f = fakes({ business: null });
    await saveCountry(answers({ country: "AU" }), f.client, f.hosted);
    expect(f.log).toEqual(["get_business", "resolve", 'write org-1 {"country":"AU"}']);
  });

  it("a failing local call ends the save silently", async () => {
    const f = fakes({ failing: ["update_business"] });
    await expect(saveCountry(answers({ country: "AU" }), f.client, f.hosted)).resolves.toBeUndefined();
    expect(f.log).not.toContain("resolve");
  });

  it("award: only the business row, Something else as __other__", async () => {
    const f = fakes();
    await saveAward(answers({ fairWorkAward: "__other__" }), f.client);
    expect(f.log).toEqual(["get_business", 'update_business {"id":"b1","fairWorkAward":"__other__"}']);
  });

  it.each([["", "Kavel"], ["  ", "  "], ["Ada", "Ada"]])("assistant name %j saves %j locally and hosted", async (typed, saved) => {
    const f = fakes();
    await saveAssistant(answers({ aiName: typed, aiMode: "cloud" }), f.client, f.hosted);
    expect(f.log).toEqual([
      `save_setting ai_name=${saved}`, "save_setting ai_mode=cloud", "resolve",
      `write org-1 ${JSON.stringify({ ai_name: saved, ai_mode: "cloud" })}`,
    ]);
  });
});

describe("Private on the assistant step, taken as Settings takes it", () => {
  const stopped: Runtime = { installed: true, running: false, models: [] };
  const running: Runtime = { installed: true, running: true, models: ["llama3:8b"] };
  it.each([
    ["without the runtime, no mode is stored anywhere", undefined, null, [
      "save_setting ai_name=Kavel", "get_setting local_model", "get_ollama_status", "resolve", 'write org-1 {"ai_name":"Kavel"}',
    ]],
    ["a stopped runtime is started and the recommended model chosen", stopped, null, [
      "save_setting ai_name=Kavel", "get_setting local_model", "get_ollama_status", "start_ollama",
      "save_setting ai_mode=local", "save_setting local_model=phi3:mini", "resolve", 'write org-1 {"ai_name":"Kavel","ai_mode":"local"}',
    ]],
    ["a model already chosen stays", running, "llama3:8b", [
      "save_setting ai_name=Kavel", "get_setting local_model", "get_ollama_status",
      "save_setting ai_mode=local", "resolve", 'write org-1 {"ai_name":"Kavel","ai_mode":"local"}',
    ]],
  ])("%s", async (_, runtime, localModel, log) => {
    const f = fakes({ runtime, localModel });
    await saveAssistant(answers({ aiMode: "local" }), f.client, f.hosted);
    expect(f.log).toEqual(log);
  });

  it("a runtime that cannot be asked ends the save with nothing stored for the mode", async () => {
    const f = fakes({ failing: ["get_ollama_status"] });
    await expect(saveAssistant(answers({ aiMode: "local" }), f.client, f.hosted)).resolves.toBeUndefined();
    expect(f.log).toEqual(["save_setting ai_name=Kavel", "get_setting local_model", "get_ollama_status"]);
  });
});

describe("completion save", () => {
  const pins = (award: string) => {
    const f = fakes();
    return saveCompletion(answers({ fairWorkAward: award }), f.client, f.hosted).then(() => f.log);
  };

  it.each([
    ["MA000009", ["revenue", "labor_cost_pct", "expenses", "bank_balance"]],
    ["MA000036", ["revenue", "profit", "labor_cost_pct", "bank_balance"]],
    ["MA000002", ["revenue", "profit", "active_employees", "bank_balance"]],
    ["MA000004", ["revenue", "expenses", "profit", "bank_balance"]],
    ["MA000018", ["revenue", "profit", "labor_cost_pct", "bank_balance"]],
    ["__other__", ["revenue", "profit", "labor_cost_pct", "bank_balance"]],
    ["", ["revenue", "profit", "labor_cost_pct", "bank_balance"]],
  ])("award %j writes the flag, then default pins %j", async (award, expected) => {
    expect(await pins(award)).toEqual([
      "save_setting onboarding_completed=true",
      "resolve",
      'write org-1 {"onboarding_completed":true}',
      `write org-1 ${JSON.stringify({ dashboard_config: { pinned_metrics: expected, show_benchmarks: true, show_trends: true } })}`,
    ]);
  });

  it("skips the hosted writes without an organisation, and never rejects", async () => {
    const f = fakes({ orgId: null });
    await saveCompletion(initialOnboardingData, f.client, f.hosted);
    expect(f.log).toEqual(["save_setting onboarding_completed=true", "resolve"]);
    const g = fakes({ failing: ["save_setting onboarding_completed"] });
    await expect(saveCompletion(initialOnboardingData, g.client, g.hosted)).resolves.toBeUndefined();
  });
});
