// The Transactions and Customers tabs' filters, figures and cell texts.
import { formatCount, formatMoney } from "../lib/format";
import type { Customer, Transaction } from "../ipc/commands.generated";

/** The Transactions tab lists at most this many, the newest first. */
export const LISTED_TRANSACTIONS = 500;

/** Said under the list when it holds fewer than match: "Showing the newest 500 of 600". */
export function listLimitText(matching: number): string | null {
  return matching > LISTED_TRANSACTIONS
    ? `Showing the newest ${formatCount(LISTED_TRANSACTIONS)} of ${formatCount(matching)}`
    : null;
}

export type TypeFilter = "all" | "income" | "expense";

export function matchTransaction(t: Transaction, type: TypeFilter, search: string): boolean {
  if (type !== "all" && t.type !== type) return false;
  if (search === "") return true;
  const needle = search.toLowerCase();
  return (t.description ?? "").toLowerCase().includes(needle) ||
    (t.category ?? "").toLowerCase().includes(needle) ||
    String(t.amount).includes(search);
}

export function matchCustomer(c: Customer, search: string): boolean {
  if (search === "") return true;
  const needle = search.toLowerCase();
  return [c.name, c.email, c.company].some((v) => (v ?? "").toLowerCase().includes(needle));
}

export function transactionFigures(list: readonly Transaction[]) {
  let income = 0;
  let expenses = 0;
  for (const t of list) {
    if (t.type === "income") income += t.amount;
    else if (t.type === "expense") expenses += t.amount;
  }
  return { count: list.length, income, expenses };
}

export function customerFigures(list: readonly Customer[]) {
  const revenue = list.reduce((sum, c) => sum + c.lifetime_value, 0);
  return { count: list.length, revenue, average: list.length > 0 ? revenue / list.length : 0 };
}

/** "$1,200.00" for income, "-$500.00" otherwise: the type says the direction, whatever the stored sign. */
export function signedAmountText(t: Pick<Transaction, "type" | "amount">): string {
  return formatMoney(t.type === "income" ? Math.abs(t.amount) : -Math.abs(t.amount));
}

export type StatusTone = "green" | "red" | "yellow";

export function paymentStatusTone(status: string): StatusTone {
  const s = status.toLowerCase();
  if (s === "paid") return "green";
  if (s === "overdue") return "red";
  return "yellow";
}

/** The first character of each blank-separated word, joined, cut to 2, upper case. */
export function initialsOf(name: string): string {
  return name.split(" ").filter((w) => w !== "").map((w) => Array.from(w)[0]).join("").slice(0, 2).toUpperCase();
}
