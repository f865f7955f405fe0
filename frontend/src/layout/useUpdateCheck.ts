import { createContext, useCallback, useContext, useEffect, useState } from "react";
import { createChannel } from "../ipc/core";
import { call } from "../ipc/commands";
import type { UpdateInfo } from "../lib/types";

export const updateCheckDelayMs = 5000;

/**
 * The layout counts as open once its first screen is on show, not when its
 * frame mounts: a screen whose code is still loading is not shown yet.
 */
export const ScreenShownContext = createContext<() => void>(() => {});

/** Placed beside a screen inside its loading boundary, so it mounts with the screen. */
export function ScreenShown() {
  const shown = useContext(ScreenShownContext);
  useEffect(() => shown(), [shown]);
  return null;
}

/** The page's side of self-update: one check 5 s after the layout opens. */
export function useUpdateCheck() {
  const [opened, setOpened] = useState(false);
  const [update, setUpdate] = useState<UpdateInfo | null>(null);
  const [version, setVersion] = useState<string | null>(null);
  const [downloading, setDownloading] = useState(false);
  const [dismissed, setDismissed] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [installed, setInstalled] = useState(false);

  useEffect(() => {
    if (!opened) return;
    const timer = window.setTimeout(() => {
      call("plugin:updater|check").then(
        (found) => {
          if (!found) return;
          setUpdate(found);
          setVersion(found.version ?? null);
        },
        () => {},
      );
    }, updateCheckDelayMs);
    return () => window.clearTimeout(timer);
  }, [opened]);

  const screenShown = useCallback(() => setOpened(true), []);

  const downloadAndInstall = useCallback(async () => {
    if (!update) return;
    setDownloading(true);
    setError(null);
    try {
      // Progress is not shown: the channel exists only because the command needs one.
      await call("plugin:updater|download_and_install", { onEvent: createChannel(), rid: update.rid });
      setDownloading(false);
      setInstalled(true);
      await call("plugin:process|restart");
    } catch (reason) {
      setDownloading(false);
      setError(typeof reason === "string" && reason ? reason : "Update failed");
    }
  }, [update]);

  const dismiss = useCallback(() => setDismissed(true), []);

  return { available: update !== null && !dismissed, version, downloading, downloadAndInstall, dismiss, error, installed, screenShown };
}
