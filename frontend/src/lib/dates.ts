// Reading the dates that records carry: bare calendar dates ("2024-03-15")
// and RFC 3339 timestamps.

const bareDate = /^(\d{4})-(\d{2})-(\d{2})$/;

/** Milliseconds since the epoch for a record's date, or null when it cannot be read. */
export function dateValueMs(text: string): number | null {
  const bare = bareDate.exec(text);
  if (bare) {
    const ms = Date.UTC(Number(bare[1]), Number(bare[2]) - 1, Number(bare[3]));
    return Number.isNaN(ms) ? null : ms;
  }
  const ms = Date.parse(text);
  return Number.isNaN(ms) ? null : ms;
}

/**
 * Month key ("YYYY-MM") of a record's date. A bare calendar date names its
 * month outright, so it is taken from the text; reading it as UTC midnight and
 * converting to the local clock would move the 1st of the month into the
 * previous month west of UTC. Timestamps keep their instant and take the
 * month on the local clock. Null when the text cannot be read.
 */
export function monthKeyOf(text: string): string | null {
  const bare = bareDate.exec(text);
  if (bare) {
    const month = Number(bare[2]);
    return month >= 1 && month <= 12 ? `${bare[1]}-${bare[2]}` : null;
  }
  const ms = Date.parse(text);
  if (Number.isNaN(ms)) return null;
  const d = new Date(ms);
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}`;
}

const monthMs = 1000 * 60 * 60 * 24 * 30;

/** Whole 30-day months between the earliest and latest readable dates; 0 without any, at least 1 with one. */
export function monthSpanOf(dates: string[]): number {
  const values = dates.map(dateValueMs).filter((v): v is number => v !== null);
  if (values.length === 0) return 0;
  const span = (Math.max(...values) - Math.min(...values)) / monthMs;
  return Math.max(1, Math.round(span));
}
