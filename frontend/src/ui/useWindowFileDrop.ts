// Desktop files dropped on the application's window. The window takes such a
// drop itself (the page's own drop event would carry no path on disk) and
// announces it with the file's path, the point where it landed and an
// address under the page's origin that serves the file's bytes.
import { useEffect, useRef, type RefObject } from "react";
import type { DroppedFile } from "../ipc/commands.generated";
import { listenTo } from "../ipc/events";

/** The last part of a path, for a file known only by its path. */
export function baseName(path: string): string {
  const parts = path.split(/[\\/]/);
  return parts[parts.length - 1] ?? path;
}

/**
 * Calls `onDrop` for every file dropped on the window, saying whether it
 * landed on `zone` (a drop elsewhere still ends a drag the zone may show).
 */
export function useWindowFileDrop(zone: RefObject<HTMLElement | null>, onDrop: (file: DroppedFile, onZone: boolean) => void): void {
  const latest = useRef(onDrop);
  latest.current = onDrop;
  useEffect(() => {
    let stop: (() => Promise<void>) | null = null;
    let live = true;
    listenTo("window-file-dropped", ({ payload }) => {
      const target = document.elementFromPoint(payload.x, payload.y);
      latest.current(payload, Boolean(zone.current && target && zone.current.contains(target)));
    }).then((unlisten) => {
      if (live) stop = unlisten;
      else void unlisten();
    }).catch(() => undefined);
    return () => {
      live = false;
      void stop?.();
    };
  }, [zone]);
}

/** The dropped file itself, read from the address the window gave it, named as on disk. */
export async function readDroppedFile(dropped: DroppedFile): Promise<File> {
  const response = await fetch(dropped.url, { cache: "no-store" });
  if (!response.ok) throw new Error(`Failed to read ${baseName(dropped.path)}`);
  const blob = await response.blob();
  return new File([blob], baseName(dropped.path), { type: blob.type });
}
