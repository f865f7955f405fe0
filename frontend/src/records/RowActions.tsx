import { Pencil, Trash2 } from "lucide-react";

/** The edit and delete buttons at the end of a record's row or card. */
export function EditDeleteActions({ onEdit, onDelete }: { onEdit: () => void; onDelete: () => void }) {
  return (
    <div className="records__row-actions">
      <button type="button" className="btn btn--ghost btn--icon" title="Edit" aria-label="Edit" onClick={onEdit}>
        <Pencil size={16} />
      </button>
      <button type="button" className="btn btn--ghost btn--icon" title="Delete" aria-label="Delete" onClick={onDelete}>
        <Trash2 size={16} />
      </button>
    </div>
  );
}
