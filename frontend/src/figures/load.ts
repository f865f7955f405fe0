// The one way every screen of figures reads transactions: all of them. The
// back end's default answer is the latest 100, and month totals, the year to
// date and the labour-cost share computed from those would quietly leave out
// everything older, so two screens would show two different figures.
import { call as callCommand, type Call } from "../ipc/commands";

/** The largest limit the back end accepts (a 32-bit count). */
export const everyTransaction = 2147483647;

export function fetchAllTransactions(call: Call = callCommand) {
  return call("get_transactions", { limit: everyTransaction });
}
