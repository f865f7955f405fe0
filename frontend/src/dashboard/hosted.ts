// What the dashboard and the onboarding wizard read from (and write to) the
// hosted organisation and profile records. None of these reject: a failure
// reads as "nothing known".
import type { SupabaseClient } from "@supabase/supabase-js";
import { authClient } from "../session/authClient";

type Hosted = Pick<SupabaseClient, "auth" | "from" | "rpc">;

const text = (v: unknown): string => (typeof v === "string" ? v : "");

async function currentUserId(client: Hosted): Promise<{ id: string; fullName: string } | null> {
  const { data, error } = await client.auth.getUser();
  if (error || !data.user) return null;
  return { id: data.user.id, fullName: text(data.user.user_metadata?.full_name) };
}

/** The signed-in user's display name: metadata first, then the profile row; "" when none. */
export async function fetchUserName(client: Hosted = authClient): Promise<string> {
  try {
    const user = await currentUserId(client);
    if (!user) return "";
    if (user.fullName) return user.fullName;
    const { data, error } = await client.from("user_profiles").select("full_name").eq("id", user.id).single();
    if (error) return "";
    return text((data as { full_name?: unknown } | null)?.full_name);
  } catch {
    return "";
  }
}

/** The hosted organisation's industry; "" when none is known. Never rejects. */
export async function lookupOrganizationIndustry(client: Hosted = authClient): Promise<string> {
  try {
    const user = await currentUserId(client);
    if (!user) return "";
    const member = await client
      .from("organization_members")
      .select("organization_id")
      .eq("user_id", user.id)
      .eq("role", "owner")
      .single();
    if (member.error && member.status !== 406) return "";
    const orgId = text((member.data as { organization_id?: unknown } | null)?.organization_id);
    if (orgId) {
      const org = await client.from("organizations").select("industry").eq("id", orgId).single();
      if (org.error && org.status !== 406) return "";
      const industry = text((org.data as { industry?: unknown } | null)?.industry);
      if (industry) return industry;
    }
    const first = await client.from("organizations").select("industry").limit(1);
    if (first.error) return "";
    return text((first.data as { industry?: unknown }[] | null)?.[0]?.industry);
  } catch {
    return "";
  }
}

/** The caller's organisation id, or null when the service errs or has none. */
export async function fetchMyOrgId(client: Hosted = authClient): Promise<string | null> {
  try {
    const { data, error } = await client.rpc("get_my_org_id");
    if (error) return null;
    const id = typeof data === "string" ? data : data == null ? "" : String(data);
    return id || null;
  } catch {
    return null;
  }
}

/** The organisation id to write to, or null when there is no user or no organisation. */
export async function resolveMyOrganization(client: Hosted = authClient): Promise<string | null> {
  try {
    const user = await currentUserId(client);
    if (!user) return null;
    return await fetchMyOrgId(client);
  } catch {
    return null;
  }
}

export async function writeOrganization(orgId: string, fields: Record<string, unknown>, client: Hosted = authClient): Promise<boolean> {
  try {
    const { error } = await client.from("organizations").update(fields).eq("id", orgId);
    return !error;
  } catch {
    return false;
  }
}
