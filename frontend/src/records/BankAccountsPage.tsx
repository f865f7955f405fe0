// The bank accounts kept by hand: one card each, the active accounts' total
// in the heading, and the add / edit dialog and delete.
import { formatMoney } from "../lib/format";
import { valueLabel } from "../lib/labels";
import { Plus, Star } from "lucide-react";
import { SkeletonListPage } from "../ui/Skeleton";
import { call } from "../ipc/commands";
import { paths } from "../lib/paths";
import { CardFigure } from "../ui/CardFigure";
import { EditDeleteActions } from "./RowActions";
import { RecordDialog, useRecordDialog } from "./RecordDialog";
import { missingFields } from "../ui/formCheck";
import { FieldProblem } from "../ui/FieldProblem";
import { textLimits } from "../ui/textLimits";
import { RecordScreenHeader, useRecordRemoval } from "./RecordScreen";
import { useRecordList } from "./useRecordList";
import {
  ACCOUNT_TYPES, accountFormOf, accountInput, activeBalanceTotal, emptyAccountForm, lastFourDigits,
  type AccountForm, type BankAccount,
} from "./records";

type DialogState = { mode: "add" } | { mode: "edit"; account: BankAccount };

export function BankAccountsPage() {
  const { items: accounts, loading, reload } = useRecordList(() => call("get_bank_accounts"));
  const editor = useRecordDialog<DialogState, AccountForm>(emptyAccountForm);
  const { remove, confirmation } = useRecordRemoval<BankAccount>({
    question: (a) => `Delete account "${a.account_name}"?`,
    remove: (a) => call("delete_bank_account", { id: a.id }),
    reload,
  });

  if (loading) return <SkeletonListPage rows={4} />;

  const save = async () => {
    if (editor.form.account_name.trim() === "") return;
    await editor.save(
      (of, form) => (of.mode === "add" ? call("create_bank_account", { input: accountInput(form) }) : call("update_bank_account", { input: accountInput(form, of.account.id) })),
      reload,
    );
  };

  return (
    <div className="screen records">
      <RecordScreenHeader
        back={paths.expenses}
        title="Bank Accounts"
        summary={`${accounts.length} accounts · Total: ${formatMoney(activeBalanceTotal(accounts))}`}
        summaryTestId="accounts-summary"
      >
        <button type="button" className="btn btn--primary" onClick={() => editor.open({ mode: "add" }, emptyAccountForm())}>
          <Plus size={16} />
          Add Account
        </button>
      </RecordScreenHeader>

      {accounts.length === 0 ? (
        <div className="card"><p className="records__empty">No bank accounts yet. Add your first account to get started.</p></div>
      ) : (
        <div className="account-grid">
          {accounts.map((a) => (
            <article key={a.id} className={`card account-card ${a.is_active ? "" : "account-card--inactive"}`} data-testid="account-card">
              <div className="account-card__head">
                <h2 className="account-card__name">
                  {a.is_primary && <Star size={15} className="account-card__star" aria-label="Primary" />}
                  <span className="account-card__name-text">{a.account_name}</span>
                </h2>
                <EditDeleteActions onEdit={() => editor.open({ mode: "edit", account: a }, accountFormOf(a))} onDelete={() => remove(a)} />
              </div>
              {a.bank_name && <div className="records__sub">{a.bank_name}</div>}
              {a.account_number_last4 && <div className="records__sub records__mono">****{a.account_number_last4}</div>}
              <CardFigure className="account-card__balance" text={formatMoney(a.current_balance)} />
              <div className="account-card__tags">
                <span className="badge">{a.account_type ? valueLabel(a.account_type, ACCOUNT_TYPES) : "Account"}</span>
                {a.currency && <span className="records__sub">{a.currency}</span>}
                {!a.is_active && <span className="badge badge--red">Inactive</span>}
              </div>
            </article>
          ))}
        </div>
      )}

      {editor.dialog && (
        <AccountDialog mode={editor.dialog.mode} form={editor.form} setForm={editor.setForm} saving={editor.saving} onSave={save} onClose={editor.close} />
      )}
      {confirmation}
    </div>
  );
}

function AccountDialog({ mode, form, setForm, saving, onSave, onClose }: {
  mode: "add" | "edit";
  form: AccountForm;
  setForm: (update: (f: AccountForm) => AccountForm) => void;
  saving: boolean;
  onSave: () => void;
  onClose: () => void;
}) {
  const set = (key: "account_name" | "bank_name" | "account_type" | "current_balance") => (e: { target: { value: string } }) => {
    const value = e.target.value;
    setForm((f) => ({ ...f, [key]: value }));
  };
  const limits = textLimits([["Account Name", form.account_name], ["Bank Name", form.bank_name]]);
  return (
    <RecordDialog
      title={mode === "add" ? "Add Bank Account" : "Edit Bank Account"}
      saveLabel={mode === "add" ? "Add Account" : "Save Changes"}
      missing={missingFields([["Account Name", form.account_name.trim() !== ""]])}
      problems={limits.problems}
      saving={saving}
      onSave={onSave}
      onClose={onClose}
    >
      <div className="records__form">
        <label className="field records__wide">
          <span className="field__label">Account Name *</span>
          <input className="input" value={form.account_name} placeholder="e.g. Business Cheque Account"
            aria-invalid={limits.of("Account Name") !== null || undefined} onChange={set("account_name")} />
          <FieldProblem text={limits.of("Account Name")} />
        </label>
        <label className="field">
          <span className="field__label">Bank Name</span>
          <input className="input" value={form.bank_name} placeholder="e.g. ANZ"
            aria-invalid={limits.of("Bank Name") !== null || undefined} onChange={set("bank_name")} />
          <FieldProblem text={limits.of("Bank Name")} />
        </label>
        <label className="field">
          <span className="field__label">Last 4 Digits</span>
          <input
            className="input"
            value={form.account_number_last4}
            placeholder="1234"
            onChange={(e) => { const v = lastFourDigits(e.target.value); setForm((f) => ({ ...f, account_number_last4: v })); }}
          />
        </label>
        <label className="field">
          <span className="field__label">Account Type</span>
          <select className="input" aria-label="Account Type" value={form.account_type} onChange={set("account_type")}>
            {ACCOUNT_TYPES.map((t) => <option key={t.value} value={t.value}>{t.label}</option>)}
            {!ACCOUNT_TYPES.some((t) => t.value === form.account_type) && <option value={form.account_type}>{valueLabel(form.account_type, ACCOUNT_TYPES)}</option>}
          </select>
        </label>
        <label className="field">
          <span className="field__label">Current Balance</span>
          <input className="input" type="number" step="0.01" placeholder="0.00" value={form.current_balance} onChange={set("current_balance")} />
        </label>
        <label className="records__check records__wide">
          <input type="checkbox" checked={form.is_primary} onChange={(e) => { const v = e.target.checked; setForm((f) => ({ ...f, is_primary: v })); }} />
          Primary account
        </label>
        {mode === "edit" && (
          <label className="records__check records__wide">
            <input type="checkbox" checked={form.is_active} onChange={(e) => { const v = e.target.checked; setForm((f) => ({ ...f, is_active: v })); }} />
            Active
          </label>
        )}
      </div>
    </RecordDialog>
  );
}
