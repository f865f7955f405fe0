// The fields of the stored records that the figures read: narrower views of
// the records the back end answers with. The records carry more; nothing here
// needs it.
import type { BankAccount, Business, Customer, Employee, PayrollRun, Transaction, Vendor } from "../ipc/commands.generated";

export type TransactionRecord = Pick<Transaction, "date" | "type" | "amount" | "category" | "customer_id">;

export type CustomerRecord = Pick<
  Customer,
  "id" | "name" | "lifetime_value" | "transaction_count" | "first_transaction_date" | "last_transaction_date"
>;

export type EmployeeRecord = Pick<Employee, "status" | "pay_rate" | "pay_frequency" | "employment_type" | "casual_loading_rate">;

export type PayrollRunRecord = Pick<PayrollRun, "total_gross_wages"> & Partial<Pick<PayrollRun, "payment_date">>;

export type BankAccountRecord = Pick<BankAccount, "is_active" | "current_balance"> &
  Partial<Pick<BankAccount, "id" | "account_name" | "account_type">>;

export type VendorRecord = Pick<Vendor, "total_spend">;

export type BusinessRecord = Pick<Business, "name" | "industry" | "country">;
