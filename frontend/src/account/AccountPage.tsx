import { useEffect, useRef, useState } from "react";
import { LogOut, Pencil } from "lucide-react";
import { useSignOut } from "../layout/useSignOut";
import { Skeleton } from "../ui/Skeleton";
import { saveFullName } from "../layout/NamePrompt";
import { authClient } from "../session/authClient";
import { Spinner } from "../ui/Spinner";
import { cleanName, displayNameOf, initialsOf, metadataName } from "../session/profile";
import { Modal } from "../ui/Modal";
import { useFormCheck } from "../ui/useFormCheck";
import { FieldProblem } from "../ui/FieldProblem";
import { tooLongText } from "../ui/textLimits";
import { EmailText } from "../ui/EmailText";

export function AccountPage() {
  const [email, setEmail] = useState<string | null>(null);
  const [fullName, setFullName] = useState<string | null>(null);
  const [loading, setLoading] = useState(true);
  const { signOut, signingOut, confirmation } = useSignOut();
  const [dialogOpen, setDialogOpen] = useState(false);
  const [input, setInput] = useState("");
  const [saving, setSaving] = useState(false);
  const inputRef = useRef<HTMLInputElement>(null);
  // An empty name is refused with the reason, as every form dialog refuses a missing field.
  const nameProblem = tooLongText("Full name", input.trim());
  const check = useFormCheck(cleanName(input) ? [] : ["Full name"], [nameProblem]);

  useEffect(() => {
    let live = true;
    authClient.auth
      .getUser()
      .then(({ data }) => {
        if (!live || !data.user) return;
        setEmail(data.user.email ?? null);
        setFullName(metadataName(data.user));
      })
      .catch(() => {})
      .finally(() => live && setLoading(false));
    return () => {
      live = false;
    };
  }, []);

  useEffect(() => {
    if (dialogOpen) inputRef.current?.focus();
  }, [dialogOpen]);

  function openDialog() {
    setInput(fullName ?? "");
    check.reset();
    setDialogOpen(true);
  }

  async function save() {
    const name = cleanName(input);
    if (!name) return;
    setSaving(true);
    try {
      // The service's reported failures are not examined here: the new name shows until the next visit.
      if (await saveFullName(name, false)) {
        setFullName(name);
        setDialogOpen(false);
        setInput("");
      }
    } catch {
      // The dialog stays open with the typed text.
    } finally {
      setSaving(false);
    }
  }

  return (
    <div className="screen">
      <header className="screen__header">
        <h1 className="screen__title">Account</h1>
      </header>
      <section className="card profile-card">
        {loading ? (
          <>
            <Skeleton width={56} height={56} radius="50%" />
            <div className="profile-card__text">
              <Skeleton width={180} height={16} />
              <Skeleton width={220} height={12} style={{ marginTop: 8 }} />
            </div>
          </>
        ) : (
          <>
            <span className="avatar avatar--large">{initialsOf(fullName, email)}</span>
            <div className="profile-card__text">
              <div className="profile-card__name-row">
                <span className="profile-card__name">{displayNameOf(fullName, email)}</span>
                <button type="button" className="btn btn--ghost btn--icon btn--tiny" title="Change name" aria-label="Change name" onClick={openDialog}>
                  <Pencil size={14} />
                </button>
              </div>
              {email && <span className="profile-card__email"><EmailText text={email} /></span>}
            </div>
          </>
        )}
        <button
          type="button"
          className="btn btn--danger"
          disabled={signingOut}
          onClick={() => void signOut()}
        >
          {signingOut ? <Spinner size={14} /> : <LogOut size={16} />}
          Sign Out
        </button>
      </section>
      {confirmation}

      {dialogOpen && (
        <Modal title="Change your name" closeLabel="Close" onClose={() => setDialogOpen(false)} onSubmit={() => { if (!saving) check.submit(() => void save()); }}>
          <label className="field">
            <span className="field__label">Full name *</span>
            <input
              ref={inputRef}
              className="input"
              placeholder="Your full name"
              minLength={2}
              value={input}
              aria-invalid={nameProblem !== null || undefined}
              onChange={(e) => {
                setInput(e.target.value);
                check.reset();
              }}
            />
            <FieldProblem text={nameProblem} />
          </label>
          <div className="modal__actions">
            {check.note}
            <button type="button" className="btn btn--secondary" onClick={() => setDialogOpen(false)}>Cancel</button>
            <button type="submit" className="btn btn--primary" disabled={saving} {...check.buttonProps}>
              {saving ? (<><Spinner size={14} /> Saving...</>) : "Save"}
            </button>
          </div>
        </Modal>
      )}
    </div>
  );
}
