// The fields of the stored records that the figures read, as the back end
// answers them. The records carry more; nothing here needs it.

export interface TransactionRecord {
  date: string;
  type: string;
  amount: number;
  category?: string | null;
  customer_id?: string | null;
}

export interface CustomerRecord {
  id: string;
  name: string;
  lifetime_value: number;
  transaction_count: number;
  first_transaction_date: string | null;
  last_transaction_date: string | null;
}

export interface EmployeeRecord {
  status: string;
  pay_rate: number | null;
  pay_frequency: string | null;
  employment_type: string | null;
  casual_loading_rate: number | null;
}

export interface PayrollRunRecord {
  total_gross_wages: number;
}

export interface BankAccountRecord {
  id?: string;
  account_name?: string;
  account_type?: string | null;
  is_active: boolean;
  current_balance: number;
}

export interface VendorRecord {
  total_spend: number;
}

export interface BusinessRecord {
  name: string;
  industry: string | null;
  country: string | null;
}
