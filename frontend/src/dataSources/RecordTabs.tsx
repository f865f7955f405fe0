// The Transactions and Customers tabs: what imports and syncs produced,
// read afresh each time a tab is shown.
import { Search } from "lucide-react";
import { useMemo, useState } from "react";
import { formatCount, formatMoney, formatShortDate } from "../lib/format";
import { valueLabel } from "../lib/labels";
import { fetchAllTransactions } from "../figures/load";
import { SkeletonDataTable } from "../ui/Skeleton";
import { call } from "../ipc/commands";
import { useRecordList } from "../records/useRecordList";
import { CardFigure } from "../ui/CardFigure";
import {
  customerFigures, initialsOf, LISTED_TRANSACTIONS, listLimitText, matchCustomer, matchTransaction,
  paymentStatusTone, signedAmountText, transactionFigures, type TypeFilter,
} from "./recordFilters";

// Loaded once per showing of the tab; a failure leaves the tab empty and is logged.
function useTabList<T>(load: () => Promise<T[]>, what: string) {
  const { items, loading } = useRecordList(() =>
    load().catch((reason) => {
      console.error(`Failed to load ${what}:`, reason);
      throw reason;
    }),
  );
  return { list: items, loading };
}

function Figures({ items }: { items: [string, string][] }) {
  return (
    <div className="import-tab-figures">
      {items.map(([label, value]) => (
        <div key={label} className="card import-tab-figure">
          <span className="import-figure__label">{label}</span>
          <CardFigure as="span" className="import-figure__value" text={value} />
        </div>
      ))}
    </div>
  );
}

function SearchField({ value, onChange, placeholder }: { value: string; onChange: (v: string) => void; placeholder: string }) {
  return (
    <label className="records__search">
      <Search size={16} aria-hidden="true" />
      <input className="input" placeholder={placeholder} aria-label={placeholder} value={value} onChange={(e) => onChange(e.target.value)} />
    </label>
  );
}

const dash = (text: string | null | undefined) => (text ? text : "—");

export function TransactionsTab() {
  // All of them: the figures above the list cover every transaction, however long the list.
  const { list, loading } = useTabList(() => fetchAllTransactions(), "transactions");
  const [search, setSearch] = useState("");
  const [type, setType] = useState<TypeFilter>("all");
  const figures = useMemo(() => transactionFigures(list), [list]);
  const matching = useMemo(() => list.filter((t) => matchTransaction(t, type, search)), [list, type, search]);
  if (loading) return <SkeletonDataTable rows={8} columns={5} />;
  // The newest come first from the back end; the list stops at a length a table can hold.
  const rows = matching.slice(0, LISTED_TRANSACTIONS);
  const limitText = listLimitText(matching.length);
  return (
    <div className="import-tab records">
      <Figures items={[
        ["Total Transactions", formatCount(figures.count)],
        ["Income", formatMoney(figures.income)],
        ["Expenses", formatMoney(figures.expenses)],
      ]} />
      <div className="records__tools">
        <SearchField value={search} onChange={setSearch} placeholder="Search transactions..." />
        <div className="import-type-filter" role="group" aria-label="Type">
          {([["all", "All"], ["income", "Income"], ["expense", "Expense"]] as const).map(([value, label]) => (
            <button key={value} type="button" aria-pressed={type === value}
              className={`btn btn--small ${type === value ? "btn--primary" : "btn--secondary"}`} onClick={() => setType(value)}>
              {label}
            </button>
          ))}
        </div>
      </div>
      {/* Above the list, where it is seen before the figures are taken for the list's sum. */}
      {limitText && <p className="import-list-limit" data-testid="list-limit">{limitText}</p>}
      <div className="card records__table-card">
        <table className="records__table" aria-label="Transactions">
          <thead>
            <tr>
              {["Date", "Description", "Category", "Status", "Amount"].map((h) => (
                <th key={h} scope="col" className={h === "Amount" ? "records__number" : undefined}>{h}</th>
              ))}
            </tr>
          </thead>
          <tbody>
            {rows.map((t) => (
              <tr key={t.id}>
                <td className="records__mono">{formatShortDate(t.date)}</td>
                <td>{dash(t.description)}</td>
                <td>{t.category ? <span className="badge">{valueLabel(t.category)}</span> : "—"}</td>
                <td>
                  {t.payment_status
                    ? <span className={`badge badge--${paymentStatusTone(t.payment_status)}`}>{valueLabel(t.payment_status)}</span>
                    : "—"}
                </td>
                <td className={`records__number records__mono ${t.type === "income" ? "import-amount--in" : "import-amount--out"}`}>
                  {signedAmountText(t)}
                </td>
              </tr>
            ))}
          </tbody>
        </table>
        {rows.length === 0 && (
          <p className="records__empty">
            {list.length === 0
              ? "No transactions yet. Import a CSV file and map columns to populate this tab."
              : "No transactions match your filters."}
          </p>
        )}
      </div>
    </div>
  );
}

export function CustomersTab() {
  const { list, loading } = useTabList(() => call("get_customers"), "customers");
  const [search, setSearch] = useState("");
  if (loading) return <SkeletonDataTable rows={8} columns={5} />;
  const figures = customerFigures(list);
  const rows = list.filter((c) => matchCustomer(c, search));
  return (
    <div className="import-tab records">
      <Figures items={[
        ["Total Customers", formatCount(figures.count)],
        ["Total Revenue", formatMoney(figures.revenue)],
        ["Avg. Lifetime Value", formatMoney(figures.average)],
      ]} />
      <div className="records__tools">
        <SearchField value={search} onChange={setSearch} placeholder="Search customers..." />
      </div>
      <div className="card records__table-card">
        <table className="records__table" aria-label="Customers">
          <thead>
            <tr>
              {["Name", "Transactions", "First Seen", "Last Seen", "Lifetime Value"].map((h) => (
                <th key={h} scope="col" className={h === "Lifetime Value" || h === "Transactions" ? "records__number" : undefined}>{h}</th>
              ))}
            </tr>
          </thead>
          <tbody>
            {rows.map((c) => (
              <tr key={c.id}>
                <td>
                  <div className="import-customer">
                    <span className="import-initials" aria-hidden="true">{initialsOf(c.name)}</span>
                    <span className="records__main">{c.name}</span>
                  </div>
                </td>
                <td className="records__number">{formatCount(c.transaction_count)}</td>
                <td className="records__mono">{dash(c.first_transaction_date && formatShortDate(c.first_transaction_date))}</td>
                <td className="records__mono">{dash(c.last_transaction_date && formatShortDate(c.last_transaction_date))}</td>
                <td className="records__number records__mono">{formatMoney(c.lifetime_value)}</td>
              </tr>
            ))}
          </tbody>
        </table>
        {rows.length === 0 && (
          <p className="records__empty">
            {list.length === 0
              ? "No customers yet. Import a CSV file and map a Customer column to populate this tab."
              : "No customers match your search."}
          </p>
        )}
      </div>
    </div>
  );
}
