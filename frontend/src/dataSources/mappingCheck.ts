// The column mapping: its role choices, its refusal by the back end's own
// rules, and how a proposal's confidence is shown.
import { formatPercent } from "../lib/format";
import { IMPORT_MAPPING_RULES, type ColumnDetection } from "../ipc/commands.generated";

/**
 * The mapping's rules are the back end's own (`normalize_import` refuses by them), declared once
 * there and generated here: the page only applies them, so it refuses what the command refuses,
 * with the command's words, before anything is sent.
 */
const RULES = IMPORT_MAPPING_RULES;

export const ROLE_CHOICES: readonly { value: string; label: string }[] = RULES.roles;

/** The label of a mapped role; a role without a label reads "Ignore". */
export function roleLabel(role: string | undefined): string {
  const label = (value: string | undefined) => ROLE_CHOICES.find((c) => c.value === value)?.label;
  return label(role) ?? label(RULES.ignoreRole)!;
}

/** The template with its `{name}` filled in (a function, so "$" in a column name stays as it is). */
function fill(template: string, name: string, value: string): string {
  return template.replace(`{${name}}`, () => value);
}

/** The columns mapped to a role, in column order; entries for names that are not columns count for nothing. */
export function columnsOf(columns: readonly string[], mapping: Record<string, string>, role: string): string[] {
  return columns.filter((c) => mapping[c] === role);
}

/** What the mapping still lacks, or null: a row is imported only with its date and its amount. */
export function missingRolesText(columns: readonly string[], mapping: Record<string, string>): string | null {
  const missing = RULES.requiredRoles.filter((r) => columnsOf(columns, mapping, r.role).length === 0);
  if (missing.length === 0) return null;
  return fill(RULES.texts.missingRoles, "needed", missing.map((r) => r.phrase).join(" and "));
}

/** Which way money moves in a column whose header names it (Debit, Withdrawals, Money in, ...), or null. */
export type MoneyDirection = "out" | "in";

const HEADER_WORDS: ReadonlySet<string> = new Set(RULES.headerWords.words);

/**
 * The header's words, lower-cased, by the back end's one splitter: at everything that is no ASCII
 * letter or digit (a character beyond ASCII counts as a letter), at camelCase ("DebitAmount"),
 * where a run of capitals ends before a capitalised word ("IDNumber"), between letters and digits,
 * and a long word in one case made of two known words ("moneyout") into those two.
 */
export function headerWords(header: string): string[] {
  const { joinedWordLength, joinedPartLength } = RULES.headerWords;
  const lower = (c: string) => c >= "a" && c <= "z";
  const upper = (c: string) => c >= "A" && c <= "Z";
  const digit = (c: string) => c >= "0" && c <= "9";
  const words: string[] = [];
  let word = "";
  const flush = () => {
    if (word !== "") words.push(word.toLowerCase());
    word = "";
  };
  // By UTF-16 code unit: a character beyond ASCII is part of its word either way.
  for (let i = 0; i < header.length; i++) {
    const c = header[i]!;
    const high = c.charCodeAt(0) >= 0x80;
    if (!(lower(c) || upper(c) || digit(c) || high)) {
      flush();
      continue;
    }
    if (word !== "") {
      const prev = word[word.length - 1]!;
      const camel = lower(prev) && upper(c);
      const acronymEnd = upper(prev) && upper(c) && i + 1 < header.length && lower(header[i + 1]!);
      const digitsMeet = digit(prev) !== digit(c) && !high && prev.charCodeAt(0) < 0x80;
      if (camel || acronymEnd || digitsMeet) flush();
    }
    word += c;
  }
  flush();
  return words.flatMap((w) => {
    if (w.length < joinedWordLength || HEADER_WORDS.has(w)) return [w];
    for (let cut = joinedPartLength; cut + joinedPartLength <= w.length; cut++) {
      const a = w.slice(0, cut), b = w.slice(cut);
      if (HEADER_WORDS.has(a) && HEADER_WORDS.has(b)) return [a, b];
    }
    return [w];
  });
}

/** Whether the header has one of the words, or one of the two-word names, among its words. */
function headerNames(header: string, names: { readonly words: readonly string[]; readonly pairs: readonly (readonly string[])[] }): boolean {
  const words = headerWords(header);
  return words.some((w, i) => names.words.includes(w) || names.pairs.some(([a, b]) => w === a && words[i + 1] === b));
}

/** "out" or "in" when the header names one direction only; banks head their two amount columns so. */
export function moneyDirection(header: string): MoneyDirection | null {
  const out = headerNames(header, RULES.moneyOut);
  const into = headerNames(header, RULES.moneyIn);
  return out === into ? null : out ? "out" : "in";
}

/** The roles normalisation reads a column for ("ignore" and unknown texts leave the column out). */
const USED_ROLES = ROLE_CHOICES.map((c) => c.value).filter((r) => r !== RULES.ignoreRole);

/** One role and the columns it is on, in column order, with a problem text when it may not be there. */
export interface RoleColumns {
  role: string;
  label: string;
  columns: { name: string; direction: MoneyDirection | null }[];
  problem: string | null;
}

/** Two amount columns are one amount when one names money going out and the other money coming in. */
function isMoneyPair(columns: readonly string[]): boolean {
  if (columns.length !== 2) return false;
  const [a, b] = columns.map(moneyDirection);
  return (a === "out" && b === "in") || (a === "in" && b === "out");
}

/** The words of the kind of money a header names as one kind's amount ("price-amount" gives "price"), or null. */
function componentKind(header: string): string[] | null {
  const { amountWord, wholeWords } = RULES.components;
  const words = headerWords(header);
  if (words.length < 2 || words[words.length - 1] !== amountWord) return null;
  const kind = words.slice(0, -1);
  return kind.some((w) => w === amountWord || (wholeWords as readonly string[]).includes(w)) ? null : kind;
}

/**
 * Whether amount columns are a settlement's money by kind ("price-amount", "promotion-amount"): more
 * than one, each headed as one kind's amount, in a file where enough of those stand beside their
 * kind's type column ("price-type"). A row's amount is then the sum of those it fills.
 */
function isAmountComponents(columns: readonly string[], amountColumns: readonly string[]): boolean {
  if (amountColumns.length < 2) return false;
  const { typeWord, pairs } = RULES.components;
  const types = new Set(columns.map(headerWords).filter((w) => w.length >= 2 && w[w.length - 1] === typeWord)
    .map((w) => w.slice(0, -1).join(" ")));
  const kinds = columns.flatMap((c) => {
    const kind = componentKind(c);
    return kind ? [[c, kind.join(" ")] as const] : [];
  });
  if (kinds.filter(([, kind]) => types.has(kind)).length < pairs) return false;
  const parts = new Set(kinds.map(([c]) => c));
  return amountColumns.every((c) => parts.has(c));
}

/**
 * Which column each used role is on, in the role list's order. A role on
 * several columns is a problem the owner fixes here, except Amount on a
 * money-out and money-in pair (Debit and Credit), which banks write so, and
 * Amount on a settlement's columns of each kind of money.
 */
export function roleColumns(columns: readonly string[], mapping: Record<string, string>): RoleColumns[] {
  const found: RoleColumns[] = [];
  for (const role of USED_ROLES) {
    const names = columnsOf(columns, mapping, role);
    if (names.length === 0) continue;
    const label = roleLabel(role);
    const pair = role === RULES.pairRole && isMoneyPair(names);
    const components = role === RULES.pairRole && !pair && isAmountComponents(columns, names);
    let problem: string | null = null;
    if (names.length > 1 && !pair && !components) {
      const text = role === RULES.pairRole ? RULES.texts.severalAmountColumns : RULES.texts.severalColumns;
      problem = fill(fill(text, "role", label), "columns", names.map((n) => `"${n}"`).join(", "));
    }
    found.push({
      role, label, problem,
      columns: names.map((name) => ({ name, direction: pair ? moneyDirection(name) : null })),
    });
  }
  return found;
}

/** Why the mapping cannot be sent yet, everything that must change, or null: the command's own refusal. */
export function mappingRefusal(columns: readonly string[], mapping: Record<string, string>): string | null {
  const missing = missingRolesText(columns, mapping);
  const problems = roleColumns(columns, mapping).flatMap((r) => (r.problem ? [r.problem] : []));
  const all = missing ? [missing, ...problems] : problems;
  return all.length > 0 ? all.join(" ") : null;
}

/** "85%": the confidence times 100 to the nearest whole number, halves upward. */
export function confidenceText(confidence: number): string {
  return formatPercent(confidence, 0);
}

export const REMEMBERED_TEXT = "Remembered";

/**
 * What the Confidence column says of a proposal: "Remembered" for the role the
 * owner chose before for the same columns (Ignore included), else the percentage.
 */
export function proposalText(d: Pick<ColumnDetection, "confidence" | "remembered">): string {
  return d.remembered ? REMEMBERED_TEXT : confidenceText(d.confidence);
}

export function proposalTone(d: Pick<ColumnDetection, "confidence" | "remembered">): ConfidenceTone {
  return d.remembered ? "green" : confidenceTone(d.confidence);
}

/**
 * The column normalisation reads a role from: the last one mapped to it, in
 * column order (-1 for none).
 */
export function columnOfRole(columns: readonly string[], mapping: Record<string, string>, role: string): number {
  for (let i = columns.length - 1; i >= 0; i--) if (mapping[columns[i]!] === role) return i;
  return -1;
}

/** A file without a header row gets its columns numbered by the back end: Column 1, Column 2, ... */
export function hasNumberedColumns(columns: readonly string[]): boolean {
  return columns.length > 0 && columns.every((c, i) => c === `${RULES.numberedColumnPrefix}${i + 1}`);
}

export const NUMBERED_COLUMNS_NOTE =
  "This file has no header row, so its columns are numbered and its first row is imported as data.";

export type ConfidenceTone = "green" | "yellow" | "grey";

export function confidenceTone(confidence: number): ConfidenceTone {
  if (confidence >= 0.8) return "green";
  if (confidence >= 0.5) return "yellow";
  return "grey";
}
