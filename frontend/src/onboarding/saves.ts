// What each forward step writes. Every save ignores failures: the first
// failing call ends it silently and the wizard moves on regardless.
import { CommandClient } from "../lib/commandClient";
import { resolveMyOrganization, writeOrganization } from "../dashboard/hosted";
import { configWithPins, defaultPinsForIndustry } from "../dashboard/metrics";
import { industryForAward } from "./awards";
import { savedAssistantName, type OnboardingData } from "./steps";

type Client = Pick<typeof CommandClient, "getBusiness" | "updateBusiness" | "saveSetting">;

export interface HostedOrganization {
  /** The organisation to write to, or null (no user, or no organisation id). */
  resolve: () => Promise<string | null>;
  write: (orgId: string, fields: Record<string, unknown>) => Promise<boolean>;
}

export const hostedOrganization: HostedOrganization = {
  resolve: () => resolveMyOrganization(),
  write: (orgId, fields) => writeOrganization(orgId, fields),
};

async function updateBusinessRow(client: Client, fields: Record<string, unknown>): Promise<void> {
  const business = await client.getBusiness<{ id: string } | null>();
  if (business) await client.updateBusiness({ id: business.id, ...fields });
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

export function saveCountry(data: OnboardingData, client: Client = CommandClient, hosted = hostedOrganization) {
  return quietly(async () => {
    // A failed local write ends the save: the hosted copy is not written either.
    await updateBusinessRow(client, { country: data.country });
    await hostedUpdate(hosted, { country: data.country });
  });
}

export function saveAward(data: OnboardingData, client: Client = CommandClient) {
  return quietly(() => updateBusinessRow(client, { fairWorkAward: data.fairWorkAward }));
}

export function saveAssistant(data: OnboardingData, client: Client = CommandClient, hosted = hostedOrganization) {
  const name = savedAssistantName(data.aiName);
  return quietly(async () => {
    await client.saveSetting("ai_name", name);
    await client.saveSetting("ai_mode", data.aiMode);
    await hostedUpdate(hosted, { ai_name: name, ai_mode: data.aiMode });
  });
}

/**
 * The completion save. Its steps stop at the first failure, like every save;
 * the caller then hands control back whatever happened here.
 */
export function saveCompletion(data: OnboardingData, client: Client = CommandClient, hosted = hostedOrganization) {
  return quietly(async () => {
    await client.saveSetting("onboarding_completed", "true");
    const orgId = await hosted.resolve();
    if (!orgId) return;
    if (!(await hosted.write(orgId, { onboarding_completed: true }))) return;
    const pins = defaultPinsForIndustry(industryForAward(data.fairWorkAward));
    await hosted.write(orgId, { dashboard_config: configWithPins(pins) });
  });
}
