import { useCallback, useEffect, useRef, useState } from "react";

/**
 * A record screen's list: loaded once on mount (`loading` until the first
 * answer, which may be a failure: the list then stays empty), and `reload`
 * after a change. A reload that fails keeps the list on screen as it was,
 * and never throws, so a caller's "stored, now close" step always runs.
 */
export function useRecordList<T>(load: () => Promise<T[]>) {
  const [items, setItems] = useState<T[]>([]);
  const [loading, setLoading] = useState(true);
  const latest = useRef(load);
  latest.current = load;
  const live = useRef(true);

  useEffect(() => {
    live.current = true;
    latest.current()
      .then((list) => live.current && setItems(list))
      .catch(() => undefined)
      .finally(() => live.current && setLoading(false));
    return () => {
      live.current = false;
    };
  }, []);

  const reload = useCallback(async () => {
    try {
      const list = await latest.current();
      if (live.current) setItems(list);
    } catch {
      /* kept as it was */
    }
  }, []);

  return { items, loading, reload };
}
