// What a form dialog's main button checks before it runs, in words: the
// required fields still empty, then values that cannot be together (dates out
// of order). Enter and the button give the same answer.

/** The labels of the required fields left empty, in the form's order; a label ends in " *" on screen but not here. */
export function missingFields(fields: readonly (readonly [label: string, filled: boolean])[]): string[] {
  return fields.filter(([, filled]) => !filled).map(([label]) => label);
}

/** Why the form cannot be sent yet, as one sentence, or null when nothing required is missing. */
export function missingFieldsText(missing: readonly string[]): string | null {
  if (missing.length === 0) return null;
  if (missing.length === 1) return `${missing[0]} is required.`;
  return `${missing.slice(0, -1).join(", ")} and ${missing[missing.length - 1]} are required.`;
}

/** Why the form cannot be sent yet: the missing fields first, else the first of the form's other problems; null when none. */
export function formCheckText(missing: readonly string[], problems: readonly (string | null)[] = []): string | null {
  return missingFieldsText(missing) ?? problems.find((p): p is string => p !== null) ?? null;
}
