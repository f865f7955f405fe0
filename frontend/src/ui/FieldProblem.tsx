/** Why a field's value cannot be saved, under the field; nothing when it can. */
export function FieldProblem({ id, text }: { id?: string; text: string | null }) {
  if (text === null) return null;
  return <span id={id} className="field__problem" role="alert">{text}</span>;
}
