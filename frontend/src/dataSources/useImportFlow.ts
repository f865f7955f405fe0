// The import flow's state and actions: choosing or dropping a file, the
// preview, column detection, the mapping and its confirmation, the uploaded
// files list and clearing every record. Each action awaits its command; the
// commands run on the back end's worker threads, so the window stays live
// while a large file is read or normalised.
import { useCallback, useEffect, useState } from "react";
import type { ColumnDetection, ImportPreview, ImportRecord, ImportResult } from "../ipc/commands.generated";
import { call } from "../ipc/commands";
import { rejectionText } from "../ipc/rejection";
import { fetchAllTransactions } from "../figures/load";
import { useDataStatus } from "../session/stores";
import { useConfirmation } from "../ui/useConfirmation";
import { dropOutcome, importDialogOptions, type DroppedEntry } from "./fileTypes";
import { deleteImportQuestion, transactionsOfImport } from "./importSummary";
import { mappingRefusal } from "./mappingCheck";

export type ImportView = "main" | "preview" | "mapping" | "summary";

export function useImportFlow() {
  const [view, setView] = useState<ImportView>("main");
  const [imports, setImports] = useState<ImportRecord[]>([]);
  const [current, setCurrent] = useState<ImportPreview | null>(null);
  const [busy, setBusy] = useState(false);
  const [normalizing, setNormalizing] = useState(false);
  const [error, setErrorText] = useState<string | null>(null);
  // The banner holds why the page refused Confirm Mapping: it follows the mapping from then on.
  const [refused, setRefused] = useState(false);
  // Counts the Confirm Mapping attempts that ended in a refusal or a rejection, so the view can
  // bring the banner to the owner each time, the same words again included.
  const [confirmRefusals, setConfirmRefusals] = useState(0);
  const [detections, setDetections] = useState<ColumnDetection[]>([]);
  const [mapping, setMapping] = useState<Record<string, string>>({});
  const [result, setResult] = useState<ImportResult | null>(null);
  const [clearing, setClearing] = useState(false);
  const refreshProfile = useDataStatus((s) => s.refresh);
  const { confirm, confirmation } = useConfirmation();

  const setError = useCallback((text: string | null) => {
    setErrorText(text);
    setRefused(false);
  }, []);
  const dismissError = useCallback(() => setError(null), [setError]);

  const loadImports = useCallback(async () => {
    try {
      setImports(await call("get_imports"));
    } catch {
      // The list stays as it was; nothing is said.
    }
  }, []);

  useEffect(() => {
    void loadImports();
    if (!useDataStatus.getState().loaded) void refreshProfile();
  }, [loadImports, refreshProfile]);

  const importPath = async (path: string) => {
    setBusy(true);
    setError(null);
    try {
      const preview = await call("import_file", { filePath: path });
      setCurrent(preview);
      setView("preview");
      void loadImports();
    } catch (reason) {
      setError(rejectionText(reason, "Failed to import file"));
    } finally {
      setBusy(false);
    }
  };

  const browse = async () => {
    let chosen: string | string[] | null;
    try {
      chosen = await call("plugin:dialog|open", { options: importDialogOptions });
    } catch (reason) {
      setError(`Failed to open file picker: ${rejectionText(reason, String(reason))}`);
      return;
    }
    if (typeof chosen === "string" && chosen !== "") await importPath(chosen);
  };

  const drop = (entry: DroppedEntry | undefined) => {
    const outcome = dropOutcome(entry);
    if (outcome.kind === "error") setError(outcome.text);
    else if (outcome.kind === "import") void importPath(outcome.path);
  };

  const openImport = async (id: string) => {
    try {
      setCurrent(await call("get_import_preview", { importId: id }));
      setView("preview");
    } catch {
      // Silently stays where it is.
    }
  };

  /** Asks first, saying how many transactions go with the file; Cancel keeps it. True once it is deleted. */
  const removeImport = async (record: Pick<ImportRecord, "id" | "filename">): Promise<boolean> => {
    let count: number | null = null;
    try {
      count = transactionsOfImport(await fetchAllTransactions(), record.id);
    } catch {
      // Asked all the same, without the figure.
    }
    if (!(await confirm(deleteImportQuestion(record.filename, count)))) return false;
    try {
      await call("delete_import", { importId: record.id });
      setImports((list) => list.filter((i) => i.id !== record.id));
    } catch {
      // The file stays listed.
      return false;
    }
    // Its transactions went with it: the counts on every screen follow.
    void refreshProfile();
    return true;
  };

  const mapColumns = async () => {
    if (!current) return;
    setBusy(true);
    setError(null);
    try {
      const found = await call("detect_columns", { importId: current.id });
      setDetections(found);
      setMapping(Object.fromEntries(found.map((d) => [d.column_name, d.detected_role])));
      setView("mapping");
    } catch (reason) {
      setError(rejectionText(reason, "Failed to detect columns"));
    } finally {
      setBusy(false);
    }
  };

  /**
   * After Confirm Mapping was refused by the mapping rules the banner says what is still wrong with
   * the mapping as it is changed, and goes once nothing is: a clash mended, a missing role mapped.
   */
  const setRole = (column: string, role: string) => {
    const next = { ...mapping, [column]: role };
    setMapping(next);
    if (refused && current) {
      const refusal = mappingRefusal(current.column_names, next);
      setErrorText(refusal);
      if (!refusal) setRefused(false);
    }
  };

  const refuse = (text: string) => {
    setErrorText(text);
    setRefused(true);
    setConfirmRefusals((n) => n + 1);
  };

  const confirmMapping = async () => {
    if (!current) return;
    const refusal = mappingRefusal(current.column_names, mapping);
    if (refusal) {
      refuse(refusal);
      return;
    }
    setNormalizing(true);
    setError(null);
    try {
      setResult(await call("normalize_import", { importId: current.id, mapping }));
      setView("summary");
      void loadImports();
      void refreshProfile();
    } catch (reason) {
      // The mapping rules passed above, so whatever the back end answered (what the file's rows
      // hold, or a failure to read or store them) is not the mapping's own fault: it stays until
      // dismissed or Confirm Mapping is tried again.
      setError(rejectionText(reason, "Failed to normalize data"));
      setConfirmRefusals((n) => n + 1);
    } finally {
      setNormalizing(false);
    }
  };

  const reset = () => {
    setCurrent(null);
    setDetections([]);
    setMapping({});
    setResult(null);
    setError(null);
    setView("main");
  };

  /** Clears every record; true when the dialog may close. */
  const clearAll = async (): Promise<boolean> => {
    setClearing(true);
    try {
      await call("clear_all_data");
      setImports([]);
      setCurrent(null);
      setView("main");
      void refreshProfile();
      return true;
    } catch (reason) {
      setError(rejectionText(reason, "Failed to clear data"));
      return false;
    } finally {
      setClearing(false);
    }
  };

  /** Another screen part cleared every record: the files list is gone too. */
  const dataCleared = useCallback(() => {
    setImports([]);
    setCurrent(null);
  }, []);

  // Which view shows follows what there is to show.
  const shown: ImportView =
    view === "summary" && result ? "summary"
      : view === "mapping" && current ? "mapping"
        : view === "preview" && current ? "preview"
          : "main";

  return {
    shown, imports, current, busy, normalizing, error, confirmRefusals, detections, mapping, result, clearing, confirmation,
    setError, dismissError, setView, browse, drop, openImport, removeImport, mapColumns, setRole, confirmMapping, reset, clearAll, dataCleared,
  };
}

export type ImportFlow = ReturnType<typeof useImportFlow>;
