// The user's pinned metrics: loaded once per visit from the setting (else the
// industry default), saved back as the setting. Failures never surface.
import { useCallback, useEffect, useState } from "react";
import { CommandClient } from "../lib/commandClient";
import { lookupOrganizationIndustry } from "./hosted";
import {
  configWithPins,
  defaultPinsForIndustry,
  pinnedMetricsSettingKey,
  readStoredPins,
  storedPinsText,
  type DashboardConfig,
} from "./metrics";

type Client = Pick<typeof CommandClient, "getSetting" | "saveSetting">;

/** The configuration one load gives: stored pins, the industry default, or (unreadable) none. */
export async function loadPinnedConfig(
  client: Client = CommandClient,
  industry: () => Promise<string> = lookupOrganizationIndustry,
): Promise<DashboardConfig | null> {
  let stored: string | null;
  try {
    stored = await client.getSetting(pinnedMetricsSettingKey);
  } catch {
    return null;
  }
  const pins = readStoredPins(stored);
  if (pins === "unreadable") return null;
  if (pins !== "default") return configWithPins(pins);
  // The default is shown, not written: the setting stays absent until a save.
  return configWithPins(defaultPinsForIndustry(await industry()));
}

export function usePinnedMetrics(client: Client = CommandClient) {
  const [config, setConfig] = useState<DashboardConfig>(() => configWithPins([]));
  const [loading, setLoading] = useState(true);

  useEffect(() => {
    let live = true;
    void loadPinnedConfig(client).then((loaded) => {
      if (!live) return;
      if (loaded) setConfig(loaded);
      setLoading(false);
    });
    return () => {
      live = false;
    };
    // One load per visit.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const savePinnedMetrics = useCallback(
    async (ids: string[]) => {
      setConfig((c) => ({ ...c, pinned_metrics: ids }));
      try {
        await client.saveSetting(pinnedMetricsSettingKey, storedPinsText(ids));
      } catch {
        // The screen keeps the new choice for this visit.
      }
    },
    [client],
  );

  return { config, loading, savePinnedMetrics };
}
