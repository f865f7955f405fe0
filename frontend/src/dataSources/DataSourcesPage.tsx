// The Data Sources page: the header with "Clear All Data", the Connections,
// Transactions and Customers tabs, and the file import flow (upload, preview,
// column mapping, summary).
import { Trash2 } from "lucide-react";
import { useEffect, useState, type ReactNode } from "react";
import { contextWords } from "../assistants/contextWords";
import { call } from "../ipc/commands";
import type { ContextCoverage } from "../ipc/commands.generated";
import { useAssistantSettings, useDataStatus } from "../session/stores";
import { ClearDataDialog } from "./ClearDataDialog";
import { DisconnectDialog } from "./DisconnectDialog";
import { ErrorBanner, MappingView, PreviewView, SummaryView, UploadCard } from "./ImportViews";
import { analystNote } from "./importSummary";
import { CustomersTab, TransactionsTab } from "./RecordTabs";
import { useImportFlow, type ImportFlow } from "./useImportFlow";
import { AccountingCard } from "./AccountingCard";
import { quickBooksProvider, xeroProvider } from "./accountingLink";
import { useAccountingLink } from "./useAccountingLink";
import "../ui/recordScreen.css";
import "./dataSources.css";

type Tab = "connections" | "transactions" | "customers";

/** Which service the disconnect dialog is open for. */
type DisconnectTarget = "xero" | "quickbooks" | null;

const TABS: readonly { value: Tab; label: string }[] = [
  { value: "connections", label: "Connections" },
  { value: "transactions", label: "Transactions" },
  { value: "customers", label: "Customers" },
];

/**
 * The accounting services' cards (Xero, then QuickBooks Online) stand above
 * the upload card; they render here once they exist.
 */
export function AccountingCards({ children }: { children?: ReactNode }) {
  return children ? <div className="data-sources__accounting">{children}</div> : null;
}

function AnalystNote() {
  const aiName = useAssistantSettings((s) => s.aiName);
  const transactions = useDataStatus((s) => s.transactionCount);
  const customers = useDataStatus((s) => s.customerCount);
  const [coverage, setCoverage] = useState<ContextCoverage | null>(null);
  // Read again whenever the counts move (an import, a deleted upload, everything cleared).
  useEffect(() => {
    let current = true;
    call("get_business_context_coverage").then(
      (read) => current && setCoverage(read),
      () => current && setCoverage(null),
    );
    return () => {
      current = false;
    };
  }, [transactions, customers]);
  const text = analystNote(aiName, contextWords(coverage));
  return text ? <p className="card import-note" data-testid="analyst-note">{text}</p> : null;
}

function MainView({ flow }: { flow: ImportFlow }) {
  const [tab, setTab] = useState<Tab>("connections");
  const [clearOpen, setClearOpen] = useState(false);
  const [disconnectTarget, setDisconnectTarget] = useState<DisconnectTarget>(null);
  // Linking one accounting service drops the other on the back end; each card forgets it at once.
  const quickBooks = useAccountingLink(quickBooksProvider, { onLinked: () => xero.forget(), onDataCleared: flow.dataCleared });
  const xero = useAccountingLink(xeroProvider, { onLinked: quickBooks.forget, onDataCleared: flow.dataCleared });
  return (
    <div className="data-sources">
      <header className="data-sources__header">
        <div>
          <h1 className="screen__title">Data Sources</h1>
          <p className="screen__subtitle">Connect your business data for analysis</p>
        </div>
        <button type="button" className="btn btn--secondary data-sources__clear" onClick={() => setClearOpen(true)}>
          <Trash2 size={16} /> Clear All Data
        </button>
      </header>
      <div className="records__tabs" role="tablist" aria-label="Data">
        {TABS.map((t) => (
          <button key={t.value} type="button" role="tab" aria-selected={tab === t.value}
            className={`records__tab${tab === t.value ? " records__tab--on" : ""}`} onClick={() => setTab(t.value)}>
            {t.label}
          </button>
        ))}
      </div>
      <ErrorBanner error={flow.error} onClose={flow.dismissError} />
      {tab === "connections" && (
        <div className="data-sources__connections" role="tabpanel" aria-label="Connections">
          <AccountingCards>
            <AccountingCard provider={xeroProvider} link={xero} otherLinked={quickBooks.state.connection !== null}
              onDisconnect={() => setDisconnectTarget("xero")} />
            <AccountingCard provider={quickBooksProvider} link={quickBooks} otherLinked={xero.state.connection !== null}
              onDisconnect={() => setDisconnectTarget("quickbooks")} />
          </AccountingCards>
          <UploadCard flow={flow} />
          <AnalystNote />
        </div>
      )}
      {tab === "transactions" && <div role="tabpanel" aria-label="Transactions"><TransactionsTab /></div>}
      {tab === "customers" && <div role="tabpanel" aria-label="Customers"><CustomersTab /></div>}
      {disconnectTarget && (
        <DisconnectDialog
          service={disconnectTarget === "xero" ? "Xero" : "QuickBooks"}
          onChoose={(choice) => {
            setDisconnectTarget(null);
            void (disconnectTarget === "xero" ? xero : quickBooks).disconnect(choice);
          }}
          onClose={() => setDisconnectTarget(null)}
        />
      )}
      {clearOpen && <ClearDataDialog clearing={flow.clearing} onClear={flow.clearAll} onClose={() => setClearOpen(false)} />}
    </div>
  );
}

export function DataSourcesPage() {
  const flow = useImportFlow();
  return (
    <div className="screen data-sources-screen">
      {flow.shown === "summary" ? <SummaryView flow={flow} />
        : flow.shown === "mapping" ? <MappingView flow={flow} />
          : flow.shown === "preview" ? <PreviewView flow={flow} />
            : <MainView flow={flow} />}
      {flow.confirmation}
    </div>
  );
}
