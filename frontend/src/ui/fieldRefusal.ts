// A command's refusal placed at the field it is about, so the dialog shows
// the reason where the owner typed the figure rather than saying nothing.
// The back end names a record's key ("Invalid pay_rate: must be a number
// above 0 and at most 2,000 an hour") or a date by its words ("The start date
// is not a date"). A text past its limit is refused as the command reads its
// arguments, so its refusal names the argument and the command first
// ("invalid args `input` for command `create_employee`: Invalid position: …").

export interface FieldRefusal {
  /** The form's key of the field. */
  field: string;
  /** The reason as the field shows it. */
  reason: string;
}

/** Which of the form's fields a refusal is about; null for one about none of them. */
export interface RefusalPlaces {
  /** The record's keys the form shows, each with the form's key and its label. */
  keys?: Record<string, { field: string; label: string }>;
  /** The words a date refusal starts with ("The start date"), each with the form's key. */
  dates?: Record<string, string>;
}

const keyed = /^(?:invalid args `[A-Za-z_]+` for command `[a-z_]+`: )?Invalid ([a-z_]+): (.+)$/;

export function placeRefusal(text: string, places: RefusalPlaces): FieldRefusal | null {
  const m = keyed.exec(text);
  const keys = places.keys ?? {};
  if (m && keys[m[1]]) {
    // The keys it names read as the form's labels.
    const said = m[2].replace(/[a-z]+(?:_[a-z]+)+/g, (key) => keys[key]?.label ?? key);
    return { field: keys[m[1]].field, reason: `${said[0].toUpperCase()}${said.slice(1)}.` };
  }
  for (const [words, field] of Object.entries(places.dates ?? {})) {
    if (text.startsWith(`${words} `)) return { field, reason: `${text}.` };
  }
  return null;
}

/** A refused save: the command's text and the form as it was sent. */
export interface SaveFailure<F> {
  text: string;
  form: F;
}

/**
 * The refusal still standing at its field: it holds while that field keeps
 * the text it was refused for, and goes once the owner changes it.
 */
export function standingRefusal<F extends object>(failure: SaveFailure<F> | null, form: F, places: RefusalPlaces): FieldRefusal | null {
  if (!failure) return null;
  const at = placeRefusal(failure.text, places);
  if (!at) return null;
  const key = at.field as keyof F;
  return form[key] === failure.form[key] ? at : null;
}
