import { useCallback, useEffect, useState } from "react";
import { createChannel, invoke } from "../ipc/core";
import type { UpdateInfo } from "../lib/types";

export const updateCheckDelayMs = 5000;

/** The page's side of self-update: one check 5 s after the layout opens. */
export function useUpdateCheck() {
  const [update, setUpdate] = useState<UpdateInfo | null>(null);
  const [version, setVersion] = useState<string | null>(null);
  const [downloading, setDownloading] = useState(false);
  const [dismissed, setDismissed] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [installed, setInstalled] = useState(false);

  useEffect(() => {
    const timer = window.setTimeout(() => {
      invoke<UpdateInfo | null>("plugin:updater|check", {}).then(
        (found) => {
          if (!found) return;
          setUpdate(found);
          setVersion(found.version ?? null);
        },
        () => {},
      );
    }, updateCheckDelayMs);
    return () => window.clearTimeout(timer);
  }, []);

  const downloadAndInstall = useCallback(async () => {
    if (!update) return;
    setDownloading(true);
    setError(null);
    try {
      // Progress is not shown: the channel exists only because the command needs one.
      await invoke("plugin:updater|download_and_install", { onEvent: createChannel(), rid: update.rid });
      setDownloading(false);
      setInstalled(true);
      await invoke("plugin:process|restart", {});
    } catch (reason) {
      setDownloading(false);
      setError(typeof reason === "string" && reason ? reason : "Update failed");
    }
  }, [update]);

  const dismiss = useCallback(() => setDismissed(true), []);

  return { available: update !== null && !dismissed, version, downloading, downloadAndInstall, dismiss, error, installed };
}
