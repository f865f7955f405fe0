// Dates that must follow one another in a form: a pay period's end after its
// start, a document's expiry after its issue. Read through the page's one
// calendar, so "2025-02-31" is no date and never compared.
import { readIsoDate } from "./calendar";

/** True when both are dates and `later` falls on an earlier day than `earlier`; an empty or unread date says nothing. */
export function fallsBefore(later: string, earlier: string): boolean {
  const a = readIsoDate(later);
  const b = readIsoDate(earlier);
  return a !== null && b !== null && a.getTime() < b.getTime();
}
