// What each forward step writes. Every save ignores failures: the first
// failing call ends it silently and the wizard moves on regardless.
import { call as callCommand, type Call } from "../ipc/commands";
import { takePrivateMode } from "../assistants/privateMode";
import { resolveMyOrganization, writeOrganization } from "../dashboard/hosted";
import { configWithPins, defaultPinsForIndustry } from "../dashboard/metrics";
import { industryForAward } from "./awards";
import { savedAssistantName, type OnboardingData } from "./steps";

export interface HostedOrganization {
  /** The organisation to write to, or null (no user, or no organisation id). */
  resolve: () => Promise<string | null>;
  write: (orgId: string, fields: Record<string, unknown>) => Promise<boolean>;
}

export const hostedOrganization: HostedOrganization = {
  resolve: () => resolveMyOrganization(),
  write: (orgId, fields) => writeOrganization(orgId, fields),
};

async function updateBusinessRow(call: Call, fields: { country?: string; fairWorkAward?: string }): Promise<void> {
  const business = await call("get_business");
  if (business) await call("update_business", { id: business.id, ...fields });
}

async function hostedUpdate(hosted: HostedOrganization, fields: Record<string, unknown>): Promise<void> {
  const orgId = await hosted.resolve();
  if (orgId) await hosted.write(orgId, fields);
}

const quietly = async (work: () => Promise<void>) => {
  try {
    await work();
  } catch {
    // Not reported: the wizard goes on.
  }
};

export function saveCountry(data: OnboardingData, call: Call = callCommand, hosted = hostedOrganization) {
  return quietly(async () => {
    // A failed local write ends the save: the hosted copy is not written either.
    await updateBusinessRow(call, { country: data.country });
    await hostedUpdate(hosted, { country: data.country });
  });
}

export function saveAward(data: OnboardingData, call: Call = callCommand) {
  return quietly(() => updateBusinessRow(call, { fairWorkAward: data.fairWorkAward }));
}

/**
 * The assistant's name, then its mode. Private is taken as Settings takes it
 * (takePrivateMode): on a computer without the local runtime no mode is
 * stored, here or on the organisation, and the step's readiness note has
 * already said why and offered the runtime.
 */
export function saveAssistant(data: OnboardingData, call: Call = callCommand, hosted = hostedOrganization) {
  const name = savedAssistantName(data.aiName);
  return quietly(async () => {
    await call("save_setting", { key: "ai_name", value: name });
    let modeTaken = true;
    if (data.aiMode === "local") {
      const localModel = await call("get_setting", { key: "local_model" });
      modeTaken = (await takePrivateMode(call, localModel)).taken;
    } else {
      await call("save_setting", { key: "ai_mode", value: data.aiMode });
    }
    await hostedUpdate(hosted, modeTaken ? { ai_name: name, ai_mode: data.aiMode } : { ai_name: name });
  });
}

/**
 * The completion save. Its steps stop at the first failure, like every save;
 * the caller then hands control back whatever happened here.
 */
export function saveCompletion(data: OnboardingData, call: Call = callCommand, hosted = hostedOrganization) {
  return quietly(async () => {
    await call("save_setting", { key: "onboarding_completed", value: "true" });
    const orgId = await hosted.resolve();
    if (!orgId) return;
    if (!(await hosted.write(orgId, { onboarding_completed: true }))) return;
    const pins = defaultPinsForIndustry(industryForAward(data.fairWorkAward));
    await hosted.write(orgId, { dashboard_config: configWithPins(pins) });
  });
}
