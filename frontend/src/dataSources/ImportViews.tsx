// The import flow's pieces: the upload card with its drop zone and uploaded
// files, the preview of one import, the column mapping and the summary.
import { AlertTriangle, ArrowLeft, CheckCircle2, FileSpreadsheet, Trash2, Upload, X } from "lucide-react";
import { useEffect, useRef, useState, type DragEvent } from "react";
import { CardFigure } from "../ui/CardFigure";
import { Spinner } from "../ui/Spinner";
import { baseName, useWindowFileDrop } from "../ui/useWindowFileDrop";
import { formatCount } from "../lib/format";
import { datePreview, datePreviewText, NO_DATE_NOTE, NO_DATE_TEXT, sheetCellText, uploadDateText } from "./datePreviews";
import { IMPORT_HINT } from "./fileTypes";
import { importOutcome, rowsLeftOut } from "./importSummary";
import {
  columnOfRole, hasNumberedColumns, NUMBERED_COLUMNS_NOTE, proposalText, proposalTone, roleColumns, roleLabel,
  ROLE_CHOICES, type RoleColumns,
} from "./mappingCheck";
import type { ImportFlow } from "./useImportFlow";

export function ErrorBanner({ error, onClose, ref }: {
  error: string | null;
  onClose: () => void;
  ref?: React.Ref<HTMLDivElement>;
}) {
  if (!error) return null;
  return (
    // Focusable from script only: a refused Confirm Mapping brings the owner here.
    <div className="import-error" role="alert" tabIndex={-1} ref={ref}>
      <span>{error}</span>
      <button type="button" className="btn btn--ghost btn--icon btn--tiny" aria-label="Dismiss error" onClick={onClose}>
        <X size={16} />
      </button>
    </div>
  );
}

export function UploadCard({ flow }: { flow: ImportFlow }) {
  const [dragging, setDragging] = useState(false);
  const zone = useRef<HTMLDivElement>(null);
  const files = useRef<HTMLUListElement>(null);
  const browseButton = useRef<HTMLButtonElement>(null);

  // A deleted file takes its row and the button that asked with it: the focus goes to the
  // file now in its place (the next, else the one before), or to "browse" when none is left.
  const [deletedAt, setDeletedAt] = useState<number | null>(null);
  useEffect(() => {
    if (deletedAt === null) return;
    setDeletedAt(null);
    const focused = document.activeElement;
    if (focused && focused !== document.body && focused.isConnected) return;
    const buttons = files.current?.querySelectorAll<HTMLElement>(".import-files__delete") ?? [];
    (buttons[Math.min(deletedAt, buttons.length - 1)] ?? browseButton.current)?.focus();
  }, [deletedAt, flow.imports]);

  // In the desktop window a file dropped from the desktop arrives through the
  // window with its path; it counts when it lands on this zone.
  useWindowFileDrop(zone, (dropped, onZone) => {
    setDragging(false);
    if (onZone) flow.drop({ name: baseName(dropped.path), path: dropped.path });
  });

  const onDragOver = (e: DragEvent) => {
    e.preventDefault();
    setDragging(true);
  };
  const onDrop = (e: DragEvent) => {
    e.preventDefault();
    setDragging(false);
    const file = e.dataTransfer?.files?.[0] as (File & { path?: unknown }) | undefined;
    flow.drop(file ? { name: file.name, path: file.path } : undefined);
  };

  return (
    <section className="card import-card" aria-labelledby="upload-card-title">
      <div className="import-card__head">
        <div className="import-card__icon"><FileSpreadsheet size={20} /></div>
        <div>
          <h2 id="upload-card-title" className="import-card__title">CSV / Excel Upload</h2>
          <p className="import-card__subtitle">Import spreadsheet data</p>
        </div>
      </div>
      <div
        ref={zone}
        className={`import-drop${dragging ? " import-drop--dragging" : ""}`}
        data-testid="drop-zone"
        onDragEnter={onDragOver}
        onDragOver={onDragOver}
        onDragLeave={() => setDragging(false)}
        onDrop={onDrop}
      >
        {flow.busy ? (
          <div className="import-drop__busy" role="status">
            <Spinner size={22} />
            <span>Importing file...</span>
          </div>
        ) : (
          <>
            <Upload size={24} className="import-drop__icon" aria-hidden="true" />
            <p className="import-drop__text">
              Drag and drop your files here, or{" "}
              <button type="button" className="import-drop__browse" ref={browseButton} onClick={() => void flow.browse()}>browse</button>
            </p>
            <p className="import-drop__hint">{IMPORT_HINT}</p>
          </>
        )}
      </div>
      {flow.imports.length > 0 && (
        <div className="import-files">
          <h3 className="import-files__heading">Uploaded files</h3>
          <ul className="import-files__list" ref={files}>
            {flow.imports.map((i, index) => (
              <li key={i.id} className="import-files__item">
                <FileSpreadsheet size={18} className="import-files__icon" aria-hidden="true" />
                <div className="import-files__text">
                  <button type="button" className="import-files__name" onClick={() => void flow.openImport(i.id)}>{i.filename}</button>
                  <span className="import-files__meta">
                    {uploadDateText(i.upload_date)} · {formatCount(i.row_count)} rows · {formatCount(i.column_names.length)} columns
                  </span>
                </div>
                <button type="button" className="btn btn--ghost btn--icon btn--tiny import-files__delete"
                  aria-label={`Delete ${i.filename}`} title="Delete"
                  onClick={() => void flow.removeImport(i).then((deleted) => deleted && setDeletedAt(index))}>
                  <Trash2 size={16} />
                </button>
              </li>
            ))}
          </ul>
        </div>
      )}
    </section>
  );
}

function BackButton({ label, onClick }: { label: string; onClick: () => void }) {
  return (
    <button type="button" className="btn btn--ghost import-back" onClick={onClick}>
      <ArrowLeft size={16} /> {label}
    </button>
  );
}

function Figure({ label, value }: { label: string; value: string }) {
  return (
    <div className="import-figure">
      <span className="import-figure__label">{label}</span>
      <CardFigure as="span" className="import-figure__value" text={value} />
    </div>
  );
}

const cell = (text: string | undefined) => (text === undefined || text === "" ? "—" : text);

function SampleTable({ columns, rows, dateColumns, heading, greyed, render, note }: {
  columns: string[];
  rows: string[][];
  /** A workbook's date columns: their cells show as the sheet shows them. */
  dateColumns: readonly number[];
  heading: (column: string) => React.ReactNode;
  greyed?: (column: string) => boolean;
  /** A cell shown otherwise than as its text (null: as its text). */
  render?: (column: number, row: number, text: string | undefined) => React.ReactNode | null;
  note?: string | null;
}) {
  return (
    <div className="import-sample">
      <h3 className="import-section__heading">Sample data (first {rows.length} rows)</h3>
      <div className="import-sample__scroll">
        <table className="import-table" aria-label="Sample data">
          <thead>
            <tr>{columns.map((c, i) => <th key={i} scope="col">{heading(c)}</th>)}</tr>
          </thead>
          <tbody>
            {rows.map((row, r) => (
              <tr key={r}>
                {columns.map((c, i) => (
                  <td key={i} className={greyed?.(c) ? "import-table__greyed" : undefined}>
                    {render?.(i, r, row[i]) ?? cell(row[i] === undefined ? undefined : sheetCellText(row[i]!, i, dateColumns))}
                  </td>
                ))}
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      {note && <p className="import-sample__note">{note}</p>}
    </div>
  );
}

/** A cell of the date column as it will be stored, with the file's own text beneath when that differs. */
function DateCell({ detection, column, row, text, dateColumns }: {
  detection: Parameters<typeof datePreview>[0];
  column: number;
  row: number;
  text: string | undefined;
  dateColumns: readonly number[];
}) {
  const shown = datePreviewText(datePreview(detection, row, text), column, dateColumns);
  return (
    <span className="import-date">
      {shown.stored !== null
        ? <span className="import-date__stored">{shown.stored}</span>
        : <span className="import-date__none">{NO_DATE_TEXT}</span>}
      {shown.from !== null && <span className="import-date__from">{shown.from}</span>}
    </span>
  );
}

export function PreviewView({ flow }: { flow: ImportFlow }) {
  const current = flow.current!;
  return (
    <div className="import-view">
      <BackButton label="Back to Data Sources" onClick={flow.reset} />
      <ErrorBanner error={flow.error} onClose={flow.dismissError} />
      <section className="card import-panel">
        <div className="import-panel__head">
          <div>
            <h2 className="import-panel__title">{current.normalized ? "Import Complete" : "Import Successful"}</h2>
            <p className="import-panel__file">{current.filename}</p>
          </div>
          {current.normalized ? (
            <span className="import-mark"><CheckCircle2 size={16} /> Normalized</span>
          ) : (
            <button type="button" className="btn btn--primary" disabled={flow.busy} onClick={() => void flow.mapColumns()}>
              {flow.busy ? <><Spinner size={14} /> Detecting...</> : "Map Columns"}
            </button>
          )}
        </div>
        <div className="import-figures">
          <Figure label="Rows imported" value={formatCount(current.row_count)} />
          <Figure label="Columns detected" value={formatCount(current.column_names.length)} />
        </div>
        <h3 className="import-section__heading">Columns</h3>
        <div className="import-chips">
          {current.column_names.map((c, i) => <span key={i} className="import-chip">{c}</span>)}
        </div>
        {hasNumberedColumns(current.column_names) && <p className="import-sample__note">{NUMBERED_COLUMNS_NOTE}</p>}
        <SampleTable columns={current.column_names} rows={current.sample_rows} dateColumns={current.date_columns}
          heading={(c) => c} />
      </section>
    </div>
  );
}

const DIRECTION_TEXT = { out: "money out", in: "money in" } as const;

/** Which role is on which columns, and what must change before the mapping can be confirmed. */
function RoleSummary({ roles }: { roles: RoleColumns[] }) {
  if (roles.length === 0) return null;
  return (
    <div className="import-roles">
      <h3 className="import-section__heading">What each role reads</h3>
      <ul className="import-roles__list" aria-label="Roles and their columns">
        {roles.map((r) => (
          <li key={r.role} className={`import-roles__item${r.problem ? " import-roles__item--problem" : ""}`}>
            <span className="import-roles__role">{r.label}</span>
            <span className="import-roles__columns">
              {r.columns.map((c) => (c.direction ? `${c.name} (${DIRECTION_TEXT[c.direction]})` : c.name)).join(", ")}
            </span>
            {r.problem && (
              <span className="import-roles__problem" role="note">
                <AlertTriangle size={14} aria-hidden="true" /> {r.problem}
              </span>
            )}
          </li>
        ))}
      </ul>
    </div>
  );
}

export function MappingView({ flow }: { flow: ImportFlow }) {
  const current = flow.current!;
  const roleOf = (column: string) => flow.mapping[column] ?? "ignore";
  // Detections come one a column, in column order.
  const dateColumn = columnOfRole(current.column_names, flow.mapping, "date");
  const dateDetection = dateColumn >= 0 ? flow.detections[dateColumn] : undefined;
  const anyUndated = dateColumn >= 0 &&
    current.sample_rows.some((row, r) => datePreview(dateDetection, r, row[dateColumn]).kind === "none");
  const roles = roleColumns(current.column_names, flow.mapping);
  const clashing = new Set(roles.flatMap((r) => (r.problem ? r.columns.map((c) => c.name) : [])));
  // Confirm Mapping sits below the column table and the sample rows, so a banner at the top of
  // the panel would be out of sight: each refusal scrolls it into view and takes the focus, which
  // also has a screen reader read it.
  const banner = useRef<HTMLDivElement>(null);
  const seenRefusals = useRef(flow.confirmRefusals);
  useEffect(() => {
    if (flow.confirmRefusals === seenRefusals.current) return;
    seenRefusals.current = flow.confirmRefusals;
    banner.current?.scrollIntoView?.({ block: "center" });
    banner.current?.focus({ preventScroll: true });
  }, [flow.confirmRefusals]);
  return (
    <div className="import-view">
      <BackButton label="Back to Preview" onClick={() => flow.setView("preview")} />
      <section className="card import-panel">
        <h2 className="import-panel__title">Map Columns</h2>
        <p className="import-panel__file">Assign a role to each column. We&apos;ve auto-detected the most likely matches.</p>
        <ErrorBanner error={flow.error} onClose={flow.dismissError} ref={banner} />
        <div className="import-sample__scroll">
          <table className="import-table import-mapping" aria-label="Column roles">
            <thead>
              <tr>{["Column", "Assigned Role", "Confidence", "Sample Values"].map((h) => <th key={h} scope="col">{h}</th>)}</tr>
            </thead>
            <tbody>
              {flow.detections.map((d, column) => (
                <tr key={d.column_name}>
                  <td className="import-mapping__column">{d.column_name}</td>
                  <td>
                    <select className={`input import-mapping__role${clashing.has(d.column_name) ? " import-mapping__role--clash" : ""}`}
                      aria-label={`Role of ${d.column_name}`} aria-invalid={clashing.has(d.column_name) || undefined}
                      value={roleOf(d.column_name)} onChange={(e) => flow.setRole(d.column_name, e.target.value)}>
                      {/* A remembered role outside the list still shows as what it is. */}
                      {!ROLE_CHOICES.some((c) => c.value === roleOf(d.column_name)) && (
                        <option value={roleOf(d.column_name)}>{roleOf(d.column_name)}</option>
                      )}
                      {ROLE_CHOICES.map((c) => <option key={c.value} value={c.value}>{c.label}</option>)}
                    </select>
                  </td>
                  <td>
                    <span className={`import-confidence import-confidence--${proposalTone(d)}`}>
                      {proposalText(d)}
                    </span>
                  </td>
                  <td>
                    <div className="import-chips">
                      {d.sample_values.slice(0, 3).map((v, i) => (
                        <span key={i} className="import-chip import-chip--small">{sheetCellText(v, column, current.date_columns)}</span>
                      ))}
                    </div>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
        <SampleTable
          columns={current.column_names}
          rows={current.sample_rows}
          dateColumns={current.date_columns}
          heading={(c) => (
            <span className="import-table__mapped">
              <span>{c}</span>
              <span className="import-table__role">{roleLabel(roleOf(c))}</span>
            </span>
          )}
          greyed={(c) => roleOf(c) === "ignore"}
          render={(column, row, text) =>
            column === dateColumn
              ? <DateCell detection={dateDetection} column={column} row={row} text={text} dateColumns={current.date_columns} />
              : null}
          note={anyUndated ? NO_DATE_NOTE : null}
        />
        <RoleSummary roles={roles} />
        <div className="import-panel__actions">
          <button type="button" className="btn btn--primary" disabled={flow.normalizing} onClick={() => void flow.confirmMapping()}>
            {flow.normalizing ? <><Spinner size={14} /> Normalizing...</> : "Confirm Mapping"}
          </button>
        </div>
      </section>
    </div>
  );
}

export function SummaryView({ flow }: { flow: ImportFlow }) {
  const result = flow.result!;
  const outcome = importOutcome(result, {
    columns: flow.current?.column_names ?? [],
    mapping: flow.mapping,
    dateColumns: flow.current?.date_columns ?? [],
    sheet: flow.current?.sheet,
    otherSheetsWithRows: flow.current?.other_sheets_with_rows,
  });
  return (
    <div className="import-view">
      <BackButton label="Back to Data Sources" onClick={flow.reset} />
      <section className="card import-panel import-summary">
        {outcome.complete
          ? <CheckCircle2 size={36} className="import-summary__icon" aria-hidden="true" />
          : <AlertTriangle size={36} className="import-summary__icon import-summary__icon--partial" aria-hidden="true" />}
        <h2 className="import-panel__title">{outcome.title}</h2>
        <p className="import-panel__file">{flow.current?.filename}</p>
        <div className="import-figures import-figures--three">
          <Figure label="Transactions created" value={formatCount(result.transactions_created)} />
          <Figure label="Customer records created" value={formatCount(result.customers_created)} />
          <Figure label="Rows not imported" value={formatCount(rowsLeftOut(result))} />
        </div>
        {outcome.notes.length > 0 && (
          <ul className="import-summary__notes">
            {outcome.notes.map((note) => <li key={note}>{note}</li>)}
          </ul>
        )}
        {outcome.told.map((line) => <p key={line} className="import-summary__told">{line}</p>)}
        <p className="import-summary__text">{outcome.closing}</p>
      </section>
    </div>
  );
}
