// What each question to the analyst is sent of the business's records, in
// words: the chat's header and answers say it, and so does Data Sources.
import type { ContextCoverage } from "../ipc/commands.generated";
import { monthSpanOf } from "../lib/calendar";
import { formatCount } from "../lib/format";

const months = (span: number) => `${span} ${span === 1 ? "month" : "months"}`;

/** What each question sends of the business's records, in words. */
export interface ContextWords {
  /** "the 200 most recent of 602 transactions", or "150 transactions" when all are listed. */
  transactions: string;
  /** "the 100 largest of 120 customers", or "20 customers". */
  customers: string;
  /** "totals over 12 months", empty without dated transactions. */
  totals: string;
}

/** The words for a context's coverage; null when there is no record to send. */
export function contextWords(coverage: ContextCoverage | null): ContextWords | null {
  if (!coverage || (coverage.transactions_total === 0 && coverage.customers_total === 0)) return null;
  const tx = coverage.transactions_total;
  const transactions = tx === 0
    ? "no transactions"
    : coverage.transactions_listed < tx
      ? `the ${formatCount(coverage.transactions_listed)} most recent of ${formatCount(tx)} transactions`
      : `${formatCount(tx)} ${tx === 1 ? "transaction" : "transactions"}`;
  const cu = coverage.customers_total;
  const customers = cu === 0
    ? "no customers"
    : coverage.customers_listed < cu
      ? `the ${formatCount(coverage.customers_listed)} largest of ${formatCount(cu)} customers`
      : `${formatCount(cu)} ${cu === 1 ? "customer" : "customers"}`;
  const dates = [coverage.first_date, coverage.last_date].filter((d): d is string => !!d);
  const span = monthSpanOf(dates);
  return { transactions, customers, totals: span !== 0 ? `totals over ${months(span)}` : "" };
}

/** The header's line of what goes with each question: "the 200 most recent of 602 transactions | 20 customers | totals over 12 months". */
export function contextLine(words: ContextWords | null): string {
  if (!words) return "";
  return [words.transactions, words.customers, words.totals].filter(Boolean).join(" | ");
}

/** The three parts as a sentence's list: "a, b and c". */
export function wordsList(words: ContextWords): string {
  const parts = [words.transactions, words.customers, words.totals].filter(Boolean);
  return parts.length < 2 ? parts.join("") : `${parts.slice(0, -1).join(", ")} and ${parts.at(-1)}`;
}
