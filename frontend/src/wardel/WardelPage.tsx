import { AlertTriangle, CalendarDays, Download, FileText, Link2, List, Plus, ShieldCheck } from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import { call } from "../ipc/commands";
import { useComplianceStats } from "../session/stores";
import { CardFigure } from "../ui/CardFigure";
import { Spinner } from "../ui/Spinner";
import { ComplianceCalendar } from "./ComplianceCalendar";
import { DetailPanel } from "./DetailPanel";
import { DocumentDialog } from "./DocumentDialog";
import { FirstRunStep } from "./FirstRunStep";
import {
  CATEGORIES, SORTS, actionList, categoryText, daysLeft, daysLeftText, exportFileName, scoreText,
  scoreTone, showingText, visibleDocuments, type ComplianceDocument, type SortKey,
} from "./model";
import { rejectionText } from "../ipc/rejection";
import { formatNamedDate } from "../lib/format";
import { StatusBadge } from "./parts";
import "./wardel.css";

export function WardelPage() {
  const [documents, setDocuments] = useState<ComplianceDocument[]>([]);
  const [loading, setLoading] = useState(true);
  const [onboarded, setOnboarded] = useState<boolean | null>(null);
  const [businessId, setBusinessId] = useState("default");
  const [view, setView] = useState<"list" | "calendar">("list");
  const [exporting, setExporting] = useState(false);
  // What the last export came to: where it was saved, or why it failed.
  const [exported, setExported] = useState<{ ok: boolean; text: string } | null>(null);
  const [dialog, setDialog] = useState<{ doc: ComplianceDocument | null } | null>(null);
  const [detail, setDetail] = useState<ComplianceDocument | null>(null);
  // After a delete the opened card is gone: the focus goes to the list it was in.
  const list = useRef<HTMLElement>(null);
  const [refocusList, setRefocusList] = useState(false);
  useEffect(() => {
    if (!refocusList) return;
    setRefocusList(false);
    const focused = document.activeElement;
    if (!focused || focused === document.body || !focused.isConnected) list.current?.focus();
  }, [refocusList]);
  // The control that opened a document's panel (its card, its line under Action Required, its
  // day in the calendar) or the Add dialog. The Edit dialog is opened from the panel, whose Edit
  // button is gone once the panel has closed: closing the dialog (Escape, Cancel, a save) gives
  // the focus back to that control, or to the list when it is gone too.
  const opener = useRef<HTMLElement | null>(null);
  const remember = (element?: EventTarget | null) => {
    const target = element ?? document.activeElement;
    opener.current = target instanceof HTMLElement && target !== document.body ? target : null;
  };
  const backToOpener = () => (opener.current?.isConnected ? opener.current : list.current);
  const openDetail = (doc: ComplianceDocument, element?: EventTarget | null) => {
    remember(element);
    setDetail(doc);
  };
  const [search, setSearch] = useState("");
  const [category, setCategory] = useState("all");
  const [sort, setSort] = useState<SortKey>("expiry_asc");
  const stats = useComplianceStats((s) => s.stats);
  const refreshStats = useComplianceStats((s) => s.refreshStats);

  const loadDocuments = useCallback(async () => {
    try {
      setDocuments(await call("get_all_compliance_documents"));
      void refreshStats();
    } catch {
      // The old list stays.
    }
    setLoading(false);
  }, [refreshStats]);

  useEffect(() => {
    let live = true;
    Promise.all([call("get_setting", { key: "wardel_onboarded" }), call("get_business")]).then(
      ([value, business]) => {
        if (!live) return;
        setBusinessId(business?.id ?? "default");
        const done = value === "true";
        setOnboarded(done);
        if (done) void loadDocuments();
        else setLoading(false);
      },
      () => {
        if (!live) return;
        setOnboarded(false);
        setLoading(false);
      },
    );
    return () => {
      live = false;
    };
  }, [loadDocuments]);

  // Saved as a desktop program saves: the save dialog proposes the name, the user picks the
  // place, and a cancelled dialog writes nothing.
  const exportCsv = async () => {
    setExporting(true);
    setExported(null);
    try {
      const csv = await call("export_compliance_csv");
      const path = await call("plugin:dialog|save_file", {
        options: { defaultPath: exportFileName(new Date()), filters: [{ name: "CSV", extensions: ["csv"] }] },
        contents: csv,
      });
      if (path) setExported({ ok: true, text: `Saved to ${path}` });
    } catch (error) {
      setExported({ ok: false, text: rejectionText(error, "Export failed") });
    }
    setExporting(false);
  };

  if (onboarded === null) {
    return (
      <div className="screen wardel-centre" role="status" aria-label="Loading">
        <Spinner size={28} />
      </div>
    );
  }
  if (!onboarded) {
    return (
      <FirstRunStep
        onDone={() => {
          setOnboarded(true);
          setLoading(true);
          void loadDocuments();
        }}
      />
    );
  }

  const shown = visibleDocuments(documents, search, category, sort);
  const urgent = loading ? [] : actionList(documents);
  const today = new Date();

  return (
    <div className="screen wardel">
      <header className="wardel__header">
        <div>
          <h1 className="screen__title">Wardel</h1>
          <p className="screen__subtitle">Compliance Document Manager</p>
        </div>
        <div className="wardel__actions">
          <div className="segmented" role="group">
            <button
              type="button"
              className={`segmented__item ${view === "list" ? "segmented__item--on" : ""}`}
              title="List view"
              aria-label="List view"
              aria-pressed={view === "list"}
              onClick={() => setView("list")}
            >
              <List size={16} />
            </button>
            <button
              type="button"
              className={`segmented__item ${view === "calendar" ? "segmented__item--on" : ""}`}
              title="Calendar view"
              aria-label="Calendar view"
              aria-pressed={view === "calendar"}
              onClick={() => setView("calendar")}
            >
              <CalendarDays size={16} />
            </button>
          </div>
          <button type="button" className="btn btn--secondary" disabled={exporting || documents.length === 0} onClick={exportCsv}>
            {exporting ? <Spinner /> : <Download size={16} />}
            Export
          </button>
          <button
            type="button"
            className="btn btn--primary"
            onClick={(e) => {
              remember(e.currentTarget);
              setDialog({ doc: null });
            }}
          >
            <Plus size={16} />
            Add Document
          </button>
        </div>
      </header>

      {exported && (
        <p className={`notice notice--${exported.ok ? "success" : "error"}`} role={exported.ok ? "status" : "alert"}>
          {exported.text}
        </p>
      )}

      <section className="wardel__figures" aria-label="Compliance figures">
        {loading || !stats
          ? [0, 1, 2, 3].map((i) => <div key={i} className="card figure-card skeleton" data-testid="figure-placeholder" />)
          : [
              ["Total Documents", String(stats.total_documents), ""],
              ["Expiring Soon", String(stats.expiring_soon + stats.expiring_very_soon), ""],
              ["Expired", String(stats.expired), ""],
              ["Compliance Score", scoreText(stats.compliance_score), `figure-card__value--${scoreTone(stats.compliance_score)}`],
            ].map(([label, value, tone]) => (
              <div key={label} className="card figure-card">
                <div className="figure-card__label">{label}</div>
                <CardFigure className={`figure-card__value ${tone}`} testId="figure-value" text={value} />
              </div>
            ))}
      </section>

      {urgent.length > 0 && (
        <section className="card action-panel" aria-label="Action Required">
          <h2 className="action-panel__title">
            <AlertTriangle size={16} />
            Action Required
          </h2>
          {urgent.map((d) => (
            <button type="button" key={d.id} className="action-line" onClick={(e) => openDetail(d, e.currentTarget)}>
              <span className="dot" style={{ background: d.status === "expired" ? "#ef4444" : "#ea580c" }} />
              <span className="action-line__state">{d.status === "expired" ? "Expired" : "Expiring soon"}</span>
              <span className="action-line__name">{d.name}</span>
            </button>
          ))}
        </section>
      )}

      {view === "calendar" ? (
        <ComplianceCalendar documents={documents} onOpen={(d) => openDetail(d)} />
      ) : (
        <section className="wardel__list" ref={list} tabIndex={-1} aria-label="Documents">
          <div className="wardel__controls">
            <input
              className="input wardel__search"
              placeholder="Search documents..."
              value={search}
              onChange={(e) => setSearch(e.target.value)}
            />
            <div className="chip-row" role="group" aria-label="Category">
              {[{ key: "all", label: "All" }, ...CATEGORIES].map((c) => (
                <button
                  type="button"
                  key={c.key}
                  className={`chip ${category === c.key ? "chip--on" : ""}`}
                  aria-pressed={category === c.key}
                  onClick={() => setCategory(c.key)}
                >
                  {c.label}
                </button>
              ))}
            </div>
            <select className="input wardel__sort" aria-label="Sort" value={sort} onChange={(e) => setSort(e.target.value as SortKey)}>
              {SORTS.map((s) => (
                <option key={s.key} value={s.key}>
                  {s.label}
                </option>
              ))}
            </select>
          </div>
          {loading ? (
            [0, 1, 2, 3].map((i) => <div key={i} className="card doc-card skeleton" data-testid="row-placeholder" />)
          ) : documents.length === 0 ? (
            <div className="empty-state">
              <div className="empty-state__icon">
                <ShieldCheck size={22} />
              </div>
              <p className="empty-state__text">No documents yet. Add your first compliance document.</p>
            </div>
          ) : shown.length === 0 ? (
            <div className="empty-state">
              <p className="empty-state__text">No documents match your filters.</p>
            </div>
          ) : (
            <>
              {shown.map((d) => {
                const left = d.expiry_date ? daysLeftText(daysLeft(d.expiry_date, today)) : null;
                return (
                  <button type="button" key={d.id} className="card doc-card" data-testid="document-card" onClick={(e) => openDetail(d, e.currentTarget)}>
                    <FileText size={18} className="doc-card__icon" />
                    <span className="doc-card__main">
                      <span className="doc-card__name">
                        {d.name}
                        {d.file_path && <Link2 size={14} className="doc-card__link" aria-label="Has a file" />}
                      </span>
                      <span className="doc-card__meta">
                        {categoryText(d.category)}
                        {d.subcategory && ` / ${d.subcategory}`}
                      </span>
                      {d.holder_name && <span className="doc-card__meta">{d.holder_name}</span>}
                    </span>
                    <span className="doc-card__side">
                      <StatusBadge status={d.status} />
                      {d.expiry_date && <span className="doc-card__date">{formatNamedDate(d.expiry_date)}</span>}
                      {left && <span className="doc-card__left">{left}</span>}
                    </span>
                  </button>
                );
              })}
              <p className="wardel__count">{showingText(shown.length, documents.length)}</p>
            </>
          )}
        </section>
      )}

      {detail && (
        <DetailPanel
          doc={detail}
          returnFocus={backToOpener}
          onClose={() => setDetail(null)}
          onEdit={() => {
            setDialog({ doc: detail });
            setDetail(null);
          }}
          onDeleted={() => {
            setDetail(null);
            void loadDocuments().then(() => setRefocusList(true));
          }}
        />
      )}
      <DocumentDialog
        open={dialog !== null}
        doc={dialog?.doc ?? null}
        businessId={businessId}
        returnFocus={backToOpener}
        onClose={() => setDialog(null)}
        onSaved={async () => {
          await loadDocuments();
          setDialog(null);
        }}
      />
    </div>
  );
}
