// Labels, search, totals and the inputs that the vendor and bank-account
// screens send. Kept apart from the screens so they are tested without rendering.
import type { BankAccount as GeneratedBankAccount, Vendor as GeneratedVendor } from "../ipc/commands.generated";
import type { CreateVendorInput, UpdateVendorInput } from "../ipc/commands.generated";
import type { CreateBankAccountInput, UpdateBankAccountInput } from "../ipc/commands.generated";

export type Vendor = Pick<GeneratedVendor, "id" | "vendor_name" | "vendor_type" | "email" | "phone" | "address" | "payment_terms" | "total_spend">;

export type BankAccount = Pick<GeneratedBankAccount, "id" | "account_name" | "bank_name" | "account_number_last4" | "account_type" | "current_balance" | "currency" | "is_primary" | "is_active">;

export const VENDOR_TYPES = [
  { value: "supplier", label: "Supplier" },
  { value: "contractor", label: "Contractor" },
  { value: "service_provider", label: "Service Provider" },
] as const;

export const ACCOUNT_TYPES = [
  { value: "checking", label: "Cheque / Transaction" },
  { value: "savings", label: "Savings" },
  { value: "credit_card", label: "Credit Card" },
] as const;

/** Name, stored type and e-mail, compared in lower case; the text is not trimmed. */
export function searchVendors(vendors: Vendor[], search: string): Vendor[] {
  if (!search) return vendors;
  const needle = search.toLowerCase();
  return vendors.filter((v) => [v.vendor_name, v.vendor_type, v.email].some((f) => (f ?? "").toLowerCase().includes(needle)));
}

/** The balance over active accounts, with no currency conversion. */
export const activeBalanceTotal = (accounts: BankAccount[]) =>
  accounts.reduce((sum, a) => (a.is_active ? sum + a.current_balance : sum), 0);

/** What "Last 4 Digits" keeps of a keystroke: digits only, the first four. */
export const lastFourDigits = (text: string) => text.replace(/\D/g, "").slice(0, 4);

export interface VendorForm {
  vendor_name: string;
  vendor_type: string;
  email: string;
  phone: string;
  address: string;
  payment_terms: string;
}

export const emptyVendorForm = (): VendorForm => ({ vendor_name: "", vendor_type: "supplier", email: "", phone: "", address: "", payment_terms: "" });

export const vendorFormOf = (v: Vendor): VendorForm => ({
  vendor_name: v.vendor_name,
  vendor_type: v.vendor_type ?? "supplier",
  email: v.email ?? "",
  phone: v.phone ?? "",
  address: v.address ?? "",
  payment_terms: v.payment_terms ?? "",
});

/** Emptied optional fields are left out, so an update keeps what was stored. */
export function vendorInput(form: VendorForm): CreateVendorInput;
export function vendorInput(form: VendorForm, editId: string): UpdateVendorInput;
export function vendorInput(form: VendorForm, editId?: string): CreateVendorInput | UpdateVendorInput {
  const input: Record<string, unknown> = {};
  if (editId !== undefined) input.id = editId;
  input.vendor_name = form.vendor_name.trim();
  input.vendor_type = form.vendor_type;
  for (const key of ["email", "phone", "address", "payment_terms"] as const) {
    const v = form[key].trim();
    if (v) input[key] = v;
  }
  return input as unknown as CreateVendorInput | UpdateVendorInput;
}

export interface AccountForm {
  account_name: string;
  bank_name: string;
  account_number_last4: string;
  account_type: string;
  current_balance: string;
  is_primary: boolean;
  is_active: boolean;
}

export const emptyAccountForm = (): AccountForm => ({
  account_name: "", bank_name: "", account_number_last4: "", account_type: "checking", current_balance: "", is_primary: false, is_active: true,
});

export const accountFormOf = (a: BankAccount): AccountForm => ({
  account_name: a.account_name,
  bank_name: a.bank_name ?? "",
  account_number_last4: a.account_number_last4 ?? "",
  account_type: a.account_type ?? "checking",
  current_balance: String(a.current_balance),
  is_primary: a.is_primary,
  is_active: a.is_active,
});

export function accountInput(form: AccountForm): CreateBankAccountInput;
export function accountInput(form: AccountForm, editId: string): UpdateBankAccountInput;
export function accountInput(form: AccountForm, editId?: string): CreateBankAccountInput | UpdateBankAccountInput {
  const input: Record<string, unknown> = {};
  if (editId !== undefined) input.id = editId;
  input.account_name = form.account_name.trim();
  for (const key of ["bank_name", "account_number_last4"] as const) {
    const v = form[key].trim();
    if (v) input[key] = v;
  }
  input.account_type = form.account_type;
  if (form.current_balance.trim() !== "") {
    const balance = Number(form.current_balance);
    if (Number.isFinite(balance)) input.current_balance = balance;
  }
  if (editId !== undefined) {
    input.is_primary = form.is_primary;
    input.is_active = form.is_active;
  } else if (form.is_primary) {
    input.is_primary = true;
  }
  return input as unknown as CreateBankAccountInput | UpdateBankAccountInput;
}
