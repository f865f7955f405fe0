// What the record screens (vendors, bank accounts, employees, pay runs) share:
// the heading with its back link and buttons, the table card, delete after a
// question and then a reload, and bringing records in from Xero when it is
// linked.
import { ArrowLeft, RefreshCw } from "lucide-react";
import { useEffect, useState, type ReactNode } from "react";
import { Link } from "react-router-dom";
import { call } from "../ipc/commands";
import type { CommandArgs } from "../ipc/commands.generated";
import { useConfirmation } from "../ui/useConfirmation";
import "../ui/recordScreen.css";

export function RecordScreenHeader({ back, title, summary, summaryTestId, children }: {
  /** The screen the back arrow leads to. */
  back: string;
  title: string;
  /** The count line under the title. */
  summary: ReactNode;
  summaryTestId: string;
  /** The buttons on the right. */
  children: ReactNode;
}) {
  return (
    <header className="records__header">
      <Link className="btn btn--ghost btn--icon" to={back} aria-label="Back">
        <ArrowLeft size={18} />
      </Link>
      <div className="records__heading">
        <h1 className="screen__title">{title}</h1>
        <p className="screen__subtitle" data-testid={summaryTestId}>{summary}</p>
      </div>
      <div className="records__actions">{children}</div>
    </header>
  );
}

export function RecordTable({ label, headings, numberHeadings = [], empty, children }: {
  /** The table's accessible name. */
  label: string;
  headings: readonly string[];
  /** Headings of the columns aligned as numbers. */
  numberHeadings?: readonly string[];
  /** The line under an empty table, or null while rows show. */
  empty: string | null;
  /** The rows. */
  children: ReactNode;
}) {
  return (
    <div className="card records__table-card">
      <table className="records__table" aria-label={label}>
        <thead>
          <tr>
            {headings.map((h) => (
              <th key={h} scope="col" className={numberHeadings.includes(h) ? "records__number" : undefined}>{h}</th>
            ))}
          </tr>
        </thead>
        <tbody>{children}</tbody>
      </table>
      {empty !== null && <p className="records__empty">{empty}</p>}
    </div>
  );
}

/**
 * Delete after the user says yes to `question`, then `reload`. A refused
 * delete reloads nothing; the question's dialog renders as `confirmation`.
 */
export function useRecordRemoval<T>({ question, remove, reload }: {
  question: (record: T) => string;
  remove: (record: T) => Promise<unknown>;
  reload: () => Promise<void>;
}) {
  const { confirm, confirmation } = useConfirmation();
  // Where the focus goes once the list shows without the removed row: the
  // control that asked, while it is still there, else the list around it.
  const [refocus, setRefocus] = useState<{ opener: HTMLElement; list: HTMLElement | null } | null>(null);
  useEffect(() => {
    if (!refocus) return;
    setRefocus(null);
    const { opener, list } = refocus;
    if (opener.isConnected) {
      opener.focus();
    } else if (list?.isConnected) {
      if (!list.hasAttribute("tabindex")) list.tabIndex = -1;
      list.focus();
    }
  }, [refocus]);
  const removeRecord = async (record: T) => {
    const opener = document.activeElement instanceof HTMLElement && document.activeElement !== document.body
      ? document.activeElement
      : null;
    if (!(await confirm({ title: question(record), confirmLabel: "Delete" }))) return;
    try {
      await remove(record);
    } catch {
      return;
    }
    await reload();
    if (opener) setRefocus({ opener, list: opener.closest<HTMLElement>("table, [role='list'], ul") });
  };
  return { remove: removeRecord, confirmation };
}

type XeroEntity = CommandArgs["xero_sync_entity"]["entityType"];

/**
 * Bringing one kind of record in from Xero: offered only while Xero is linked
 * (read once when the screen opens; a failed read offers nothing). A failed
 * import brings the button back and reloads nothing.
 */
export function useXeroImport(entityType: XeroEntity, reload: () => Promise<void>) {
  const [linked, setLinked] = useState(false);
  const [importing, setImporting] = useState(false);

  useEffect(() => {
    let live = true;
    call("get_xero_connection_status")
      .then((info) => live && setLinked(info !== null && info !== undefined))
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, []);

  const run = async () => {
    setImporting(true);
    try {
      await call("xero_sync_entity", { entityType });
      await reload();
    } catch {
      /* the button comes back; nothing reloads */
    } finally {
      setImporting(false);
    }
  };
  return { linked, importing, run };
}

export function XeroImportButton({ importer }: { importer: ReturnType<typeof useXeroImport> }) {
  if (!importer.linked) return null;
  return (
    <button type="button" className="btn btn--secondary" disabled={importer.importing} onClick={importer.run}>
      <RefreshCw size={16} className={importer.importing ? "spin" : ""} />
      {importer.importing ? "Syncing..." : "Import from Xero"}
    </button>
  );
}
