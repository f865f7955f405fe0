import { useState, type FormEvent } from "react";
import { cleanName } from "../session/profile";
import { authClient } from "../session/authClient";
import { useSavedName } from "../session/stores";
import { Spinner } from "../ui/Spinner";
import { Modal, ModalTitle } from "../ui/Modal";
import { FieldProblem } from "../ui/FieldProblem";
import { tooLongText } from "../ui/textLimits";

/**
 * Writes the profile row and the user's metadata. Raised errors and errors
 * the service reports in its answer both fail the save, so the caller keeps
 * its dialog open instead of dropping the name unseen.
 */
export async function saveFullName(name: string, strict: boolean): Promise<boolean> {
  const { data } = await authClient.auth.getUser();
  const user = data.user;
  if (!user) return false;
  const upsert = await authClient
    .from("user_profiles")
    .upsert({ id: user.id, full_name: name, updated_at: new Date().toISOString() });
  if (strict && upsert.error) return false;
  const update = await authClient.auth.updateUser({ data: { full_name: name } });
  if (strict && update.error) return false;
  useSavedName.getState().saved(name);
  return true;
}

export function NamePrompt({ onComplete }: { onComplete: () => void }) {
  const [text, setText] = useState("");
  const [saving, setSaving] = useState(false);
  const tooLong = tooLongText("Full name", text.trim());
  // A name a person writes: one past a line is said under the field and not saved.
  const name = tooLong === null ? cleanName(text) : null;

  async function submit(event: FormEvent) {
    event.preventDefault();
    if (!name) return;
    setSaving(true);
    try {
      if (await saveFullName(name, true)) onComplete();
    } catch {
      // Stays open; the user can try again.
    } finally {
      setSaving(false);
    }
  }

  return (
    // Required before the app can be used: neither Escape nor the backdrop closes it.
    <Modal className="name-prompt" solid dismissible={false} onClose={() => undefined}>
      <form className="modal modal--narrow" onSubmit={submit}>
        <img src="/vantrel.svg" alt="" width={40} height={40} className="modal__logo" />
        <ModalTitle className="modal__title">Welcome to Vantrel</ModalTitle>
        <p className="modal__text">What should we call you? This helps us personalise your experience.</p>
        <input
          className="input"
          placeholder="Your full name"
          value={text}
          onChange={(e) => setText(e.target.value)}
          required
          minLength={2}
          autoFocus
          aria-label="Your full name"
          aria-invalid={tooLong !== null || undefined}
          aria-describedby={tooLong !== null ? "name-prompt-reason" : undefined}
        />
        <FieldProblem id="name-prompt-reason" text={tooLong} />
        <button type="submit" className="btn btn--primary btn--block" disabled={saving || !name}>
          {saving ? (<><Spinner size={14} /> Saving...</>) : "Continue"}
        </button>
      </form>
    </Modal>
  );
}
