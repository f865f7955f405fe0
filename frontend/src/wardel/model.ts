// Pure figures and texts of the compliance screen: labels, colours, the list's
// filter and sorts, days-left wording, calendar grouping and the dialog's
// proposals. Nothing here renders or calls the back end.
import { addMonths, daysBetween, isoDateOf, monthKeyOf, readIsoDate, utcIsoDateOf } from "../lib/calendar";
import { fallsBefore } from "../lib/dateOrder";
import { INDUSTRIES as TRADES } from "../lib/labels";
import type {
  ComplianceCategory,
  ComplianceDocument,
  CreateComplianceDocumentInput,
  UpdateComplianceDocumentInput,
} from "../ipc/commands.generated";

export type { ComplianceCategory, ComplianceDocument };



export const CATEGORIES: ReadonlyArray<{ key: string; label: string }> = [
  { key: "staff", label: "Staff" },
  { key: "business", label: "Business" },
  { key: "insurance", label: "Insurance" },
  { key: "equipment", label: "Equipment" },
  { key: "property", label: "Property" },
];

export const INDUSTRIES: ReadonlyArray<{ key: string; label: string }> = TRADES.map((t) => ({ key: t.value, label: t.label }));

const STATUSES: Record<string, { label: string; color: string }> = {
  valid: { label: "Valid", color: "#10b981" },
  expiring_soon: { label: "Expiring Soon", color: "#f59e0b" },
  expiring_very_soon: { label: "Expiring Very Soon", color: "#ea580c" },
  expired: { label: "Expired", color: "#ef4444" },
  no_expiry: { label: "No Expiry", color: "#6b7280" },
};

/** An unknown status shows itself, in grey. */
export function statusLook(status: string): { label: string; color: string; background: string } {
  const known = STATUSES[status] ?? { label: status, color: "#6b7280" };
  return { ...known, background: `${known.color}15` };
}

export const categoryText = (key: string): string => (key ? key[0].toUpperCase() + key.slice(1) : key);

export type SortKey = "expiry_asc" | "expiry_desc" | "name_asc" | "name_desc" | "status";

export const SORTS: ReadonlyArray<{ key: SortKey; label: string }> = [
  { key: "expiry_asc", label: "Expiry (soonest)" },
  { key: "expiry_desc", label: "Expiry (latest)" },
  { key: "name_asc", label: "Name (A-Z)" },
  { key: "name_desc", label: "Name (Z-A)" },
  { key: "status", label: "Status (urgency)" },
];

const URGENCY: Record<string, number> = { expired: 0, expiring_very_soon: 1, expiring_soon: 2, valid: 3, no_expiry: 4 };
const urgency = (status: string): number => URGENCY[status] ?? 5;

/** Undated documents go last in both expiry orders. */
function byExpiry(direction: 1 | -1) {
  return (a: ComplianceDocument, b: ComplianceDocument): number => {
    if (!a.expiry_date || !b.expiry_date) return (a.expiry_date ? 0 : 1) - (b.expiry_date ? 0 : 1);
    return a.expiry_date < b.expiry_date ? -direction : a.expiry_date > b.expiry_date ? direction : 0;
  };
}

const collator = new Intl.Collator();
const COMPARE: Record<SortKey, (a: ComplianceDocument, b: ComplianceDocument) => number> = {
  expiry_asc: byExpiry(1),
  expiry_desc: byExpiry(-1),
  name_asc: (a, b) => collator.compare(a.name, b.name),
  name_desc: (a, b) => collator.compare(b.name, a.name),
  status: (a, b) => urgency(a.status) - urgency(b.status),
};

/** The list view: category, then search, then a stable sort. */
export function visibleDocuments(
  documents: readonly ComplianceDocument[],
  search: string,
  category: string,
  sort: SortKey,
): ComplianceDocument[] {
  const needle = search.toLowerCase();
  const searching = search.trim() !== "";
  const kept = documents.filter((d) => {
    if (category !== "all" && d.category !== category) return false;
    if (!searching) return true;
    return [d.name, d.subcategory, d.holder_name, d.notes].some((f) => (f ?? "").toLowerCase().includes(needle));
  });
  // Array.prototype.sort is stable, so equal documents keep the back end's order.
  return kept.sort(COMPARE[sort]);
}

export const needsAction = (d: ComplianceDocument): boolean => d.status === "expired" || d.status === "expiring_very_soon";

export const actionList = (documents: readonly ComplianceDocument[]): ComplianceDocument[] =>
  documents.filter(needsAction).slice(0, 5);

export const showingText = (shown: number, total: number): string =>
  `Showing ${shown} of ${total} ${total === 1 ? "document" : "documents"}`;

/** Whole calendar days from today's local date to the expiry date. */
export function daysLeft(expiry: string, today: Date): number | null {
  const due = readIsoDate(expiry);
  return due ? daysBetween(today, due) : null;
}

export function daysLeftText(days: number | null): string | null {
  if (days === null || days > 90) return null;
  if (days === 0) return "Expires today";
  if (days > 0) return `${days} ${days === 1 ? "day" : "days"} left`;
  const ago = -days;
  return `Expired ${ago} ${ago === 1 ? "day" : "days"} ago`;
}

export function fileSizeText(bytes: number | null | undefined): string | null {
  if (!bytes) return null;
  if (bytes > 1048576) return `${(bytes / 1048576).toFixed(1)} MB`;
  return `${Math.round(bytes / 1024)} KB`;
}

/**
 * The expiry a typical validity proposes: the issue date plus whole calendar
 * months, a day the month lacks rolling into the next (29 Feb 2024 plus 12
 * months is 1 Mar 2025). Null when the issue date is no date.
 */
export function expiryAfter(issue: string, months: number): string | null {
  const day = readIsoDate(issue);
  return day ? isoDateOf(addMonths(day, months, "rollIntoNextMonth")) : null;
}

export type ScoreTone = "green" | "amber" | "red";
export const scoreTone = (score: number): ScoreTone => (score >= 80 ? "green" : score >= 50 ? "amber" : "red");

export const exportFileName = (now: Date): string => `wardel-export-${utcIsoDateOf(now)}.csv`;

/** Documents per exact expiry text; the calendar looks its days up by "YYYY-MM-DD". */
export function byExpiryDay(documents: readonly ComplianceDocument[]): Map<string, ComplianceDocument[]> {
  const days = new Map<string, ComplianceDocument[]>();
  for (const d of documents) {
    if (!d.expiry_date) continue;
    days.set(d.expiry_date, [...(days.get(d.expiry_date) ?? []), d]);
  }
  return days;
}

export function byExpiryMonth(documents: readonly ComplianceDocument[]): Map<string, ComplianceDocument[]> {
  const months = new Map<string, ComplianceDocument[]>();
  for (const d of documents) {
    if (!d.expiry_date) continue;
    const key = monthKeyOf(d.expiry_date);
    if (key === null) continue;
    months.set(key, [...(months.get(key) ?? []), d]);
  }
  return months;
}

/** The colour of a day's dot in the yearly view: its most urgent document's status. */
export function mostUrgentStatus(documents: readonly ComplianceDocument[]): string {
  for (const status of ["expired", "expiring_very_soon", "expiring_soon"]) {
    if (documents.some((d) => d.status === status)) return status;
  }
  return "valid";
}

/** Shares of the month bar: expired, very soon, soon and every other document. */
export function monthSplit(documents: readonly ComplianceDocument[]): [number, number, number, number] {
  const count = (s: string) => documents.filter((d) => d.status === s).length;
  const expired = count("expired");
  const verySoon = count("expiring_very_soon");
  const soon = count("expiring_soon");
  return [expired, verySoon, soon, documents.length - expired - verySoon - soon];
}

export interface DocumentFields {
  name: string;
  category: string;
  subcategory: string;
  issuing_authority: string;
  document_number: string;
  holder_name: string;
  issue_date: string;
  expiry_date: string;
  notes: string;
  reminder_days: string;
}

const OPTIONAL_FIELDS = [
  "subcategory", "issuing_authority", "document_number", "holder_name", "issue_date", "expiry_date", "notes",
  "reminder_days",
] as const;

export function emptyFields(): DocumentFields {
  return {
    name: "", category: "staff", subcategory: "", issuing_authority: "", document_number: "", holder_name: "",
    issue_date: "", expiry_date: "", notes: "", reminder_days: "90,30,14,7",
  };
}

export function fieldsOf(doc: ComplianceDocument): DocumentFields {
  return {
    name: doc.name,
    category: doc.category,
    subcategory: doc.subcategory ?? "",
    issuing_authority: doc.issuing_authority ?? "",
    document_number: doc.document_number ?? "",
    holder_name: doc.holder_name ?? "",
    issue_date: doc.issue_date ?? "",
    expiry_date: doc.expiry_date ?? "",
    notes: doc.notes ?? "",
    reminder_days: doc.reminder_days ?? "90,30,14,7",
  };
}

/** An empty field is left out, so editing never clears what is stored. */
function optionalOf(fields: DocumentFields): Record<string, string> {
  const out: Record<string, string> = {};
  for (const key of OPTIONAL_FIELDS) if (fields[key] !== "") out[key] = fields[key];
  return out;
}

/** What is wrong with the expiry date beside the issue date, as the back end refuses it; null when nothing is. */
export function expiryDateProblem(fields: Pick<DocumentFields, "issue_date" | "expiry_date">): string | null {
  return fallsBefore(fields.expiry_date, fields.issue_date) ? "The document expires before it was issued" : null;
}

export function updateInput(id: string, fields: DocumentFields): UpdateComplianceDocumentInput {
  return { id, name: fields.name.trim(), category: fields.category, ...optionalOf(fields) };
}

export function createInput(
  userId: string,
  fields: DocumentFields,
  file: { name: string; type: string } | null,
): CreateComplianceDocumentInput {
  const input: CreateComplianceDocumentInput = { user_id: userId, name: fields.name.trim(), category: fields.category, ...optionalOf(fields) };
  if (file) {
    input.file_name = file.name;
    input.file_type = file.type;
  }
  return input;
}

/**
 * The fields after choosing a type: the name follows the type while it is
 * empty or still the previous type, and a typical validity proposes an
 * expiry from the issue date when none is set.
 */
export function chooseType(
  fields: DocumentFields,
  type: string,
  catalogue: readonly ComplianceCategory[],
): DocumentFields {
  const next = { ...fields, subcategory: type };
  if (fields.name === "" || fields.name === fields.subcategory) next.name = type;
  const row = catalogue.find((c) => c.category === fields.category && c.subcategory === type);
  const months = row?.typical_validity_months;
  if (months != null && fields.expiry_date === "" && fields.issue_date !== "") {
    next.expiry_date = expiryAfter(fields.issue_date, months) ?? "";
  }
  return next;
}

/**
 * The types the dialog offers under a category: the catalogue's, and first
 * the document's own stored type when the catalogue does not hold it (a
 * custom type, or one of another trade), so the dialog shows what is stored.
 */
export function typeOptions(catalogue: readonly ComplianceCategory[], category: string, stored: string): string[] {
  const types = catalogue.filter((c) => c.category === category).map((c) => c.subcategory);
  return stored !== "" && !types.includes(stored) ? [stored, ...types] : types;
}

/** The industry the register's type list follows: the trade chosen for it; none lists every type. */
export const catalogueIndustry = (chosen: string | null | undefined): string | null => (chosen ? chosen : null);

/** The first-run preview: the first eight types, and how many more. */
export function previewChips(rows: readonly ComplianceCategory[]): { chips: string[]; more: number } {
  return { chips: rows.slice(0, 8).map((r) => r.subcategory), more: Math.max(0, rows.length - 8) };
}

export const scoreText = (score: number): string => `${score}%`;
