import { useCallback, useEffect, useState } from "react";
import { createChannel } from "../ipc/core";
import { SessionCommands } from "../lib/sessionCommands";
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
      SessionCommands.checkForUpdate().then(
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
      await SessionCommands.downloadAndInstallUpdate(update.rid, createChannel());
      setDownloading(false);
      setInstalled(true);
      await SessionCommands.restartApp();
    } catch (reason) {
      setDownloading(false);
      setError(typeof reason === "string" && reason ? reason : "Update failed");
    }
  }, [update]);

  const dismiss = useCallback(() => setDismissed(true), []);

  return { available: update !== null && !dismissed, version, downloading, downloadAndInstall, dismiss, error, installed };
}
