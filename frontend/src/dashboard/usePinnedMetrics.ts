// The user's pinned metrics: loaded once per visit from the setting (else the
// industry default), saved back as the setting. Failures never surface.
import { useCallback, useEffect, useState } from "react";
import { call as callCommand, type Call } from "../ipc/commands";
import { lookupOrganizationIndustry } from "./hosted";
import {
  configWithPins,
  defaultPinsForIndustry,
  pinnedMetricsSettingKey,
  readStoredPins,
  storedPinsText,
  type DashboardConfig,
} from "./metrics";

/** The configuration one load gives: stored pins, the industry default, or (unreadable) none. */
export async function loadPinnedConfig(
  call: Call = callCommand,
  industry: () => Promise<string> = lookupOrganizationIndustry,
): Promise<DashboardConfig | null> {
  let stored: string | null;
  try {
    stored = await call("get_setting", { key: pinnedMetricsSettingKey });
  } catch {
    return null;
  }
  const pins = readStoredPins(stored);
  if (pins === "unreadable") return null;
  if (pins !== "default") return configWithPins(pins);
  // The default is shown, not written: the setting stays absent until a save.
  return configWithPins(defaultPinsForIndustry(await industry()));
}

export function usePinnedMetrics(call: Call = callCommand) {
  const [config, setConfig] = useState<DashboardConfig>(() => configWithPins([]));
  const [loading, setLoading] = useState(true);

  useEffect(() => {
    let live = true;
    void loadPinnedConfig(call).then((loaded) => {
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
        await call("save_setting", { key: pinnedMetricsSettingKey, value: storedPinsText(ids) });
      } catch {
        // The screen keeps the new choice for this visit.
      }
    },
    [call],
  );

  return { config, loading, savePinnedMetrics };
}
