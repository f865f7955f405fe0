// Which files the import takes, and what a drop on the upload card leads to.
import { IMPORT_EXTENSIONS } from "../ipc/commands.generated";

/** The native dialog's options for choosing one file to import: the kinds the back end reads. */
export const importDialogOptions = {
  multiple: false,
  filters: [{ name: "Spreadsheets", extensions: [...IMPORT_EXTENSIONS] }],
};

const dotted = (extensions: readonly string[]) => extensions.map((e) => `.${e}`).join(", ");
const spreadsheetExtensions: readonly string[] = ["csv", "xlsx", "xls"];
// Any other kind the import reads is a delimited text export (accounting packages name theirs ".txt").
const textExtensions = IMPORT_EXTENSIONS.filter((e) => !spreadsheetExtensions.includes(e));

/**
 * The upload card's line on what it takes, each kind under its own name:
 * "Supports CSV and Excel files (.csv, .xlsx, .xls) and delimited text exports (.txt)".
 */
export const IMPORT_HINT =
  `Supports CSV and Excel files (${dotted(IMPORT_EXTENSIONS.filter((e) => spreadsheetExtensions.includes(e)))})` +
  (textExtensions.length > 0 ? ` and delimited text exports (${dotted(textExtensions)})` : "");

/** The text after the last "." of a file name, lower-cased; a name without "." gives the whole name. */
export function extensionOf(name: string): string {
  const dot = name.lastIndexOf(".");
  return (dot < 0 ? name : name.slice(dot + 1)).toLowerCase();
}

/** The refusal of a file by its name, or null when its type is accepted. */
export function unsupportedFileText(name: string): string | null {
  const ext = extensionOf(name);
  if ((IMPORT_EXTENSIONS as readonly string[]).includes(ext)) return null;
  return `Unsupported file type: .${ext || "???"}. Use CSV or Excel files.`;
}

export const NO_DROP_PATH_TEXT =
  "Drag and drop needs the file's location on disk, which only the desktop app can read. Please use the Browse button instead.";

/** A drop the page can act on: the file's name, and its path when the host gave one. */
export interface DroppedEntry {
  name: string;
  path?: unknown;
}

export type DropOutcome = { kind: "none" } | { kind: "error"; text: string } | { kind: "import"; path: string };

/** What a drop on the zone leads to. */
export function dropOutcome(entry: DroppedEntry | undefined): DropOutcome {
  if (!entry) return { kind: "none" };
  const refusal = unsupportedFileText(entry.name);
  if (refusal) return { kind: "error", text: refusal };
  if (typeof entry.path === "string" && entry.path !== "") return { kind: "import", path: entry.path };
  return { kind: "error", text: NO_DROP_PATH_TEXT };
}
