#include "database/schema.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include <fmt/core.h>
#include <sqlite3.h>

#include "database/seeds.hpp"

namespace vantrel {

namespace {

// ---------------------------------------------------------------------------------------------
// Tables, in their CREATE form. Columns that older files lack are not listed here: they are added
// by the column additions of the steps below, so a new file and an upgraded one end with the same
// columns.
// ---------------------------------------------------------------------------------------------

constexpr std::string_view kCreate_business = R"sql(CREATE TABLE IF NOT EXISTS business (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    industry TEXT,
    employees INTEGER,
    annual_revenue REAL,
    founded_date TEXT,
    business_model TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
))sql";

constexpr std::string_view kCreate_data_sources = R"sql(CREATE TABLE IF NOT EXISTS data_sources (
    id TEXT PRIMARY KEY,
    source_type TEXT NOT NULL,
    name TEXT NOT NULL,
    status TEXT NOT NULL,
    last_sync TEXT,
    config_json TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
))sql";

constexpr std::string_view kCreate_transactions = R"sql(CREATE TABLE IF NOT EXISTS transactions (
    id TEXT PRIMARY KEY,
    date TEXT NOT NULL,
    type TEXT NOT NULL,
    category TEXT,
    amount REAL NOT NULL,
    description TEXT,
    customer_id TEXT,
    job_id TEXT,
    source_id TEXT,
    metadata_json TEXT,
    created_at TEXT NOT NULL,
    FOREIGN KEY (customer_id) REFERENCES customers(id),
    FOREIGN KEY (job_id) REFERENCES jobs(id),
    FOREIGN KEY (source_id) REFERENCES data_sources(id)
))sql";

constexpr std::string_view kCreate_customers = R"sql(CREATE TABLE IF NOT EXISTS customers (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    email TEXT,
    phone TEXT,
    company TEXT,
    first_transaction_date TEXT,
    last_transaction_date TEXT,
    lifetime_value REAL DEFAULT 0,
    transaction_count INTEGER DEFAULT 0,
    status TEXT DEFAULT 'active',
    metadata_json TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
))sql";

constexpr std::string_view kCreate_jobs = R"sql(CREATE TABLE IF NOT EXISTS jobs (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    customer_id TEXT,
    status TEXT NOT NULL,
    start_date TEXT,
    end_date TEXT,
    estimated_cost REAL,
    actual_cost REAL,
    estimated_hours REAL,
    actual_hours REAL,
    completion_percentage REAL DEFAULT 0,
    metadata_json TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    FOREIGN KEY (customer_id) REFERENCES customers(id)
))sql";

constexpr std::string_view kCreate_kpi_snapshots = R"sql(CREATE TABLE IF NOT EXISTS kpi_snapshots (
    id TEXT PRIMARY KEY,
    snapshot_date TEXT NOT NULL,
    period_type TEXT NOT NULL,
    kpi_name TEXT NOT NULL,
    kpi_value REAL NOT NULL,
    kpi_category TEXT,
    metadata_json TEXT,
    created_at TEXT NOT NULL
))sql";

constexpr std::string_view kCreate_health_scores = R"sql(CREATE TABLE IF NOT EXISTS health_scores (
    id TEXT PRIMARY KEY,
    snapshot_date TEXT NOT NULL,
    dimension TEXT NOT NULL,
    score REAL NOT NULL,
    severity TEXT NOT NULL,
    detail_json TEXT,
    created_at TEXT NOT NULL
))sql";

constexpr std::string_view kCreate_recommendations = R"sql(CREATE TABLE IF NOT EXISTS recommendations (
    id TEXT PRIMARY KEY,
    title TEXT NOT NULL,
    description TEXT NOT NULL,
    category TEXT,
    priority TEXT NOT NULL,
    status TEXT DEFAULT 'pending',
    related_dimension TEXT,
    related_kpi TEXT,
    impact_json TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
))sql";

constexpr std::string_view kCreate_alerts = R"sql(CREATE TABLE IF NOT EXISTS alerts (
    id TEXT PRIMARY KEY,
    alert_type TEXT NOT NULL,
    severity TEXT NOT NULL,
    title TEXT NOT NULL,
    message TEXT NOT NULL,
    status TEXT DEFAULT 'unread',
    related_dimension TEXT,
    related_kpi TEXT,
    trigger_value REAL,
    threshold_value REAL,
    created_at TEXT NOT NULL,
    read_at TEXT
))sql";

constexpr std::string_view kCreate_conversations = R"sql(CREATE TABLE IF NOT EXISTS conversations (
    id TEXT PRIMARY KEY,
    title TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
))sql";

constexpr std::string_view kCreate_messages = R"sql(CREATE TABLE IF NOT EXISTS messages (
    id TEXT PRIMARY KEY,
    conversation_id TEXT NOT NULL,
    role TEXT NOT NULL,
    content TEXT NOT NULL,
    metadata_json TEXT,
    created_at TEXT NOT NULL,
    FOREIGN KEY (conversation_id) REFERENCES conversations(id)
))sql";

constexpr std::string_view kCreate_imports = R"sql(CREATE TABLE IF NOT EXISTS imports (
    id TEXT PRIMARY KEY,
    filename TEXT NOT NULL,
    upload_date TEXT NOT NULL,
    row_count INTEGER NOT NULL,
    column_names TEXT NOT NULL,
    raw_data TEXT NOT NULL,
    normalized INTEGER DEFAULT 0,
    created_at TEXT NOT NULL
))sql";

constexpr std::string_view kCreate_settings = R"sql(CREATE TABLE IF NOT EXISTS settings (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL,
    updated_at TEXT NOT NULL
))sql";

// Which imports have been normalised. The mark lives beside the import rather than in its
// `normalized` column (which files written before keep, and which is still read): rewriting the
// import's row to set it would make SQLite hold the whole stored text twice.
constexpr std::string_view kCreate_normalized_imports = R"sql(CREATE TABLE IF NOT EXISTS normalized_imports (
    import_id TEXT PRIMARY KEY REFERENCES imports(id) ON DELETE CASCADE
))sql";

// Which columns of a workbook import hold date cells (a JSON array of column indexes). The stored
// text of such a cell is its serial day number; the page shows it as the date the sheet shows.
constexpr std::string_view kCreate_import_date_columns = R"sql(CREATE TABLE IF NOT EXISTS import_date_columns (
    import_id TEXT PRIMARY KEY REFERENCES imports(id) ON DELETE CASCADE,
    columns TEXT NOT NULL
))sql";

// The sheet a workbook import was read from, and how many later sheets of the workbook held rows
// the import left behind.
constexpr std::string_view kCreate_import_sheets = R"sql(CREATE TABLE IF NOT EXISTS import_sheets (
    import_id TEXT PRIMARY KEY REFERENCES imports(id) ON DELETE CASCADE,
    sheet TEXT NOT NULL,
    other_sheets_with_rows INTEGER NOT NULL
))sql";

constexpr std::string_view kCreate_column_mappings = R"sql(CREATE TABLE IF NOT EXISTS column_mappings (
    id TEXT PRIMARY KEY,
    column_hash TEXT NOT NULL UNIQUE,
    column_names TEXT NOT NULL,
    mapping_json TEXT NOT NULL,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
))sql";

constexpr std::string_view kCreate_labor_cost_calculations = R"sql(CREATE TABLE IF NOT EXISTS labor_cost_calculations (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    created_at TEXT NOT NULL,
    num_employees INTEGER NOT NULL,
    employment_pay_type TEXT NOT NULL,
    hourly_rate REAL,
    weekly_pay REAL,
    annual_salary REAL,
    hours_per_week REAL NOT NULL,
    employment_type TEXT NOT NULL,
    state TEXT NOT NULL,
    industry TEXT NOT NULL,
    super_rate REAL NOT NULL,
    workers_comp_rate REAL NOT NULL,
    payroll_tax_rate REAL NOT NULL,
    leave_loading_rate REAL NOT NULL,
    uniforms_cost REAL DEFAULT 0,
    tools_cost REAL DEFAULT 0,
    vehicle_cost REAL DEFAULT 0,
    phone_cost REAL DEFAULT 0,
    training_cost REAL DEFAULT 0,
    base_hourly REAL NOT NULL,
    true_hourly_cost REAL NOT NULL,
    burden_percentage REAL NOT NULL,
    total_weekly_cost REAL NOT NULL,
    total_monthly_cost REAL NOT NULL,
    total_annual_cost REAL NOT NULL
))sql";

constexpr std::string_view kCreate_employees = R"sql(CREATE TABLE IF NOT EXISTS employees (
    id TEXT PRIMARY KEY,
    employee_number TEXT,
    first_name TEXT NOT NULL,
    last_name TEXT NOT NULL,
    email TEXT,
    phone TEXT,
    position TEXT,
    department TEXT,
    employment_type TEXT,
    start_date TEXT,
    end_date TEXT,
    status TEXT DEFAULT 'active',
    pay_rate REAL,
    pay_frequency TEXT,
    pay_schedule TEXT,
    tfn TEXT,
    tax_scale TEXT,
    super_fund_name TEXT,
    super_member_number TEXT,
    xero_employee_id TEXT,
    source TEXT DEFAULT 'manual',
    created_at TEXT DEFAULT CURRENT_TIMESTAMP,
    updated_at TEXT DEFAULT CURRENT_TIMESTAMP
))sql";

constexpr std::string_view kCreate_payroll_runs = R"sql(CREATE TABLE IF NOT EXISTS payroll_runs (
    id TEXT PRIMARY KEY,
    pay_period_start TEXT NOT NULL,
    pay_period_end TEXT NOT NULL,
    payment_date TEXT NOT NULL,
    status TEXT DEFAULT 'draft',
    total_gross_wages REAL DEFAULT 0,
    total_tax_withheld REAL DEFAULT 0,
    total_super REAL DEFAULT 0,
    total_deductions REAL DEFAULT 0,
    total_net_pay REAL DEFAULT 0,
    xero_payrun_id TEXT,
    source TEXT DEFAULT 'manual',
    created_at TEXT DEFAULT CURRENT_TIMESTAMP,
    updated_at TEXT DEFAULT CURRENT_TIMESTAMP
))sql";

constexpr std::string_view kCreate_payroll_line_items = R"sql(CREATE TABLE IF NOT EXISTS payroll_line_items (
    id TEXT PRIMARY KEY,
    payroll_run_id TEXT NOT NULL,
    employee_id TEXT NOT NULL,
    hours_worked REAL,
    regular_hours REAL,
    overtime_hours REAL,
    gross_wages REAL NOT NULL,
    tax_withheld REAL DEFAULT 0,
    super_contribution REAL DEFAULT 0,
    other_deductions REAL DEFAULT 0,
    net_pay REAL NOT NULL,
    notes TEXT,
    created_at TEXT DEFAULT CURRENT_TIMESTAMP,
    FOREIGN KEY (payroll_run_id) REFERENCES payroll_runs(id) ON DELETE CASCADE,
    FOREIGN KEY (employee_id) REFERENCES employees(id) ON DELETE CASCADE
))sql";

constexpr std::string_view kCreate_vendors = R"sql(CREATE TABLE IF NOT EXISTS vendors (
    id TEXT PRIMARY KEY,
    vendor_name TEXT NOT NULL,
    vendor_type TEXT,
    email TEXT,
    phone TEXT,
    address TEXT,
    payment_terms TEXT,
    default_account_code TEXT,
    total_spend REAL DEFAULT 0,
    transaction_count INTEGER DEFAULT 0,
    outstanding_balance REAL DEFAULT 0,
    xero_contact_id TEXT,
    source TEXT DEFAULT 'manual',
    created_at TEXT DEFAULT CURRENT_TIMESTAMP,
    updated_at TEXT DEFAULT CURRENT_TIMESTAMP
))sql";

constexpr std::string_view kCreate_bank_accounts = R"sql(CREATE TABLE IF NOT EXISTS bank_accounts (
    id TEXT PRIMARY KEY,
    account_name TEXT NOT NULL,
    bank_name TEXT,
    account_number_last4 TEXT,
    account_type TEXT,
    currency TEXT DEFAULT 'AUD',
    current_balance REAL DEFAULT 0,
    is_primary INTEGER DEFAULT 0,
    is_active INTEGER DEFAULT 1,
    xero_account_id TEXT,
    source TEXT DEFAULT 'manual',
    created_at TEXT DEFAULT CURRENT_TIMESTAMP,
    updated_at TEXT DEFAULT CURRENT_TIMESTAMP
))sql";

constexpr std::string_view kCreate_inventory_items = R"sql(CREATE TABLE IF NOT EXISTS inventory_items (
    id TEXT PRIMARY KEY,
    item_code TEXT,
    item_name TEXT NOT NULL,
    description TEXT,
    category TEXT,
    unit_of_measure TEXT,
    cost_price REAL,
    sell_price REAL,
    current_stock REAL DEFAULT 0,
    reorder_level REAL,
    reorder_quantity REAL,
    is_active INTEGER DEFAULT 1,
    is_tracked INTEGER DEFAULT 1,
    xero_item_id TEXT,
    source TEXT DEFAULT 'manual',
    created_at TEXT DEFAULT CURRENT_TIMESTAMP,
    updated_at TEXT DEFAULT CURRENT_TIMESTAMP
))sql";

constexpr std::string_view kCreate_inventory_movements = R"sql(CREATE TABLE IF NOT EXISTS inventory_movements (
    id TEXT PRIMARY KEY,
    item_id TEXT NOT NULL,
    movement_date TEXT NOT NULL,
    movement_type TEXT NOT NULL,
    quantity REAL NOT NULL,
    cost_per_unit REAL,
    total_cost REAL,
    reference TEXT,
    notes TEXT,
    created_at TEXT DEFAULT CURRENT_TIMESTAMP,
    FOREIGN KEY (item_id) REFERENCES inventory_items(id) ON DELETE CASCADE
))sql";

constexpr std::string_view kCreate_monthly_metrics = R"sql(CREATE TABLE IF NOT EXISTS monthly_metrics (
    id TEXT PRIMARY KEY,
    period_start TEXT NOT NULL,
    period_end TEXT NOT NULL,
    total_revenue REAL DEFAULT 0,
    revenue_growth_mom REAL,
    total_expenses REAL DEFAULT 0,
    cogs REAL DEFAULT 0,
    labor_cost REAL DEFAULT 0,
    operating_expenses REAL DEFAULT 0,
    gross_profit REAL DEFAULT 0,
    gross_margin REAL,
    net_profit REAL DEFAULT 0,
    net_margin REAL,
    active_customers INTEGER DEFAULT 0,
    new_customers INTEGER DEFAULT 0,
    lost_customers INTEGER DEFAULT 0,
    active_employees INTEGER DEFAULT 0,
    labor_cost_percentage REAL,
    operating_cash_flow REAL DEFAULT 0,
    ending_cash_balance REAL DEFAULT 0,
    created_at TEXT DEFAULT CURRENT_TIMESTAMP
))sql";

constexpr std::string_view kCreate_dorro_chats = R"sql(CREATE TABLE IF NOT EXISTS dorro_chats (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    business_id TEXT,
    message TEXT NOT NULL,
    role TEXT NOT NULL CHECK(role IN ('user', 'assistant')),
    mode TEXT NOT NULL CHECK(mode IN ('onboarding', 'help')),
    created_at TEXT DEFAULT CURRENT_TIMESTAMP,
    FOREIGN KEY (business_id) REFERENCES business(id)
))sql";

constexpr std::string_view kCreate_xero_sync_log = R"sql(CREATE TABLE IF NOT EXISTS xero_sync_log (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    business_id TEXT NOT NULL,
    entity_type TEXT NOT NULL,
    sync_status TEXT NOT NULL,
    records_synced INTEGER,
    error_message TEXT,
    started_at TEXT DEFAULT CURRENT_TIMESTAMP,
    completed_at TEXT,
    FOREIGN KEY (business_id) REFERENCES business(id)
))sql";

constexpr std::string_view kCreate_xero_tokens = R"sql(CREATE TABLE IF NOT EXISTS xero_tokens (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    business_id TEXT NOT NULL,
    access_token TEXT NOT NULL,
    refresh_token TEXT NOT NULL,
    expires_at TEXT NOT NULL,
    token_type TEXT DEFAULT 'Bearer',
    scope TEXT,
    created_at TEXT DEFAULT CURRENT_TIMESTAMP,
    updated_at TEXT DEFAULT CURRENT_TIMESTAMP,
    FOREIGN KEY (business_id) REFERENCES business(id)
))sql";

constexpr std::string_view kCreate_industry_cost_factors = R"sql(CREATE TABLE IF NOT EXISTS industry_cost_factors (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    country TEXT NOT NULL DEFAULT 'AU',
    industry TEXT NOT NULL,
    workers_comp_rate_typical REAL,
    typical_training_cost REAL,
    typical_turnover_months REAL,
    notes TEXT,
    UNIQUE (country, industry)
))sql";

constexpr std::string_view kCreate_payroll_tax_rates = R"sql(CREATE TABLE IF NOT EXISTS payroll_tax_rates (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    country TEXT NOT NULL DEFAULT 'AU',
    state TEXT NOT NULL,
    tax_rate REAL NOT NULL,
    threshold REAL NOT NULL,
    effective_from TEXT,
    UNIQUE (country, state)
))sql";

constexpr std::string_view kCreate_employee_cost_breakdown = R"sql(CREATE TABLE IF NOT EXISTS employee_cost_breakdown (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    employee_id TEXT NOT NULL,
    calculation_date TEXT NOT NULL,
    base_hourly_rate REAL NOT NULL,
    employment_type TEXT NOT NULL,
    superannuation_rate REAL DEFAULT 11.5,
    superannuation_per_hour REAL,
    workers_comp_rate REAL,
    workers_comp_per_hour REAL,
    payroll_tax_rate REAL,
    payroll_tax_per_hour REAL,
    payroll_tax_applies INTEGER DEFAULT 0,
    casual_loading_rate REAL,
    casual_loading_per_hour REAL,
    annual_leave_pct REAL,
    sick_leave_pct REAL,
    public_holiday_pct REAL,
    total_leave_per_hour REAL,
    payroll_processing_per_hour REAL DEFAULT 0.46,
    training_onboarding_per_hour REAL DEFAULT 0.58,
    uniform_equipment_per_hour REAL DEFAULT 0.24,
    total_true_cost_per_hour REAL NOT NULL,
    markup_percentage REAL,
    annual_cost REAL,
    created_at TEXT DEFAULT CURRENT_TIMESTAMP,
    FOREIGN KEY (employee_id) REFERENCES employees(id),
    UNIQUE (employee_id, calculation_date)
))sql";

constexpr std::string_view kCreate_quickbooks_tokens = R"sql(CREATE TABLE IF NOT EXISTS quickbooks_tokens (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    business_id TEXT NOT NULL,
    realm_id TEXT NOT NULL,
    access_token TEXT NOT NULL,
    refresh_token TEXT NOT NULL,
    expires_at TEXT NOT NULL,
    token_type TEXT DEFAULT 'Bearer',
    scope TEXT,
    created_at TEXT DEFAULT CURRENT_TIMESTAMP,
    updated_at TEXT DEFAULT CURRENT_TIMESTAMP,
    FOREIGN KEY (business_id) REFERENCES business(id)
))sql";

constexpr std::string_view kCreate_compliance_documents = R"sql(CREATE TABLE IF NOT EXISTS compliance_documents (
    id TEXT PRIMARY KEY,
    user_id TEXT NOT NULL,
    name TEXT NOT NULL,
    category TEXT NOT NULL,
    subcategory TEXT,
    issuing_authority TEXT,
    document_number TEXT,
    holder_name TEXT,
    issue_date TEXT,
    expiry_date TEXT,
    status TEXT NOT NULL DEFAULT 'valid',
    file_path TEXT,
    file_name TEXT,
    file_size INTEGER,
    file_type TEXT,
    notes TEXT,
    reminder_days TEXT DEFAULT '90,30,14,7',
    created_at TEXT DEFAULT CURRENT_TIMESTAMP,
    updated_at TEXT DEFAULT CURRENT_TIMESTAMP,
    FOREIGN KEY (user_id) REFERENCES business(id)
))sql";

constexpr std::string_view kCreate_compliance_categories = R"sql(CREATE TABLE IF NOT EXISTS compliance_categories (
    id TEXT PRIMARY KEY,
    category TEXT NOT NULL,
    subcategory TEXT NOT NULL,
    industry TEXT,
    description TEXT,
    typical_validity_months INTEGER,
    is_custom INTEGER DEFAULT 0,
    created_at TEXT DEFAULT CURRENT_TIMESTAMP
))sql";

constexpr std::string_view kCreate_compliance_notification_log = R"sql(CREATE TABLE IF NOT EXISTS compliance_notification_log (
    id TEXT PRIMARY KEY,
    document_id TEXT NOT NULL,
    notification_type TEXT NOT NULL,
    days_before_expiry INTEGER,
    sent_at TEXT DEFAULT CURRENT_TIMESTAMP,
    FOREIGN KEY (document_id) REFERENCES compliance_documents(id) ON DELETE CASCADE
))sql";

// ---------------------------------------------------------------------------------------------
// Indexes
// ---------------------------------------------------------------------------------------------

constexpr std::string_view kIndex_transactions_date = "CREATE INDEX IF NOT EXISTS idx_transactions_date ON transactions(date)";
constexpr std::string_view kIndex_transactions_type = "CREATE INDEX IF NOT EXISTS idx_transactions_type ON transactions(type)";
constexpr std::string_view kIndex_transactions_customer = "CREATE INDEX IF NOT EXISTS idx_transactions_customer ON transactions(customer_id)";
constexpr std::string_view kIndex_kpi_date = "CREATE INDEX IF NOT EXISTS idx_kpi_date ON kpi_snapshots(snapshot_date)";
constexpr std::string_view kIndex_kpi_name = "CREATE INDEX IF NOT EXISTS idx_kpi_name ON kpi_snapshots(kpi_name)";
constexpr std::string_view kIndex_health_date = "CREATE INDEX IF NOT EXISTS idx_health_date ON health_scores(snapshot_date)";
constexpr std::string_view kIndex_messages_conversation = "CREATE INDEX IF NOT EXISTS idx_messages_conversation ON messages(conversation_id)";
constexpr std::string_view kIndex_messages_conv_created = "CREATE INDEX IF NOT EXISTS idx_messages_conv_created ON messages(conversation_id, created_at)";
constexpr std::string_view kIndex_employees_status = "CREATE INDEX IF NOT EXISTS idx_employees_status ON employees(status)";
constexpr std::string_view kIndex_employees_xero = "CREATE INDEX IF NOT EXISTS idx_employees_xero ON employees(xero_employee_id)";
constexpr std::string_view kIndex_payroll_runs_period = "CREATE INDEX IF NOT EXISTS idx_payroll_runs_period ON payroll_runs(pay_period_start, pay_period_end)";
constexpr std::string_view kIndex_payroll_runs_status = "CREATE INDEX IF NOT EXISTS idx_payroll_runs_status ON payroll_runs(status)";
constexpr std::string_view kIndex_payroll_items_run = "CREATE INDEX IF NOT EXISTS idx_payroll_items_run ON payroll_line_items(payroll_run_id)";
constexpr std::string_view kIndex_payroll_items_employee = "CREATE INDEX IF NOT EXISTS idx_payroll_items_employee ON payroll_line_items(employee_id)";
constexpr std::string_view kIndex_vendors_name = "CREATE INDEX IF NOT EXISTS idx_vendors_name ON vendors(vendor_name)";
constexpr std::string_view kIndex_bank_accounts_active = "CREATE INDEX IF NOT EXISTS idx_bank_accounts_active ON bank_accounts(is_active)";
constexpr std::string_view kIndex_bank_accounts_xero = "CREATE INDEX IF NOT EXISTS idx_bank_accounts_xero ON bank_accounts(xero_account_id)";
constexpr std::string_view kIndex_inventory_items_active = "CREATE INDEX IF NOT EXISTS idx_inventory_items_active ON inventory_items(is_active)";
constexpr std::string_view kIndex_inventory_items_code = "CREATE INDEX IF NOT EXISTS idx_inventory_items_code ON inventory_items(item_code)";
constexpr std::string_view kIndex_inventory_movements_item = "CREATE INDEX IF NOT EXISTS idx_inventory_movements_item ON inventory_movements(item_id)";
constexpr std::string_view kIndex_inventory_movements_date = "CREATE INDEX IF NOT EXISTS idx_inventory_movements_date ON inventory_movements(movement_date)";
constexpr std::string_view kIndex_monthly_metrics_period = "CREATE INDEX IF NOT EXISTS idx_monthly_metrics_period ON monthly_metrics(period_start)";
constexpr std::string_view kIndex_conversations_worker = "CREATE INDEX IF NOT EXISTS idx_conversations_worker ON conversations(worker_id)";
constexpr std::string_view kIndex_dorro_chats_business = "CREATE INDEX IF NOT EXISTS idx_dorro_chats_business ON dorro_chats(business_id)";
constexpr std::string_view kIndex_dorro_chats_mode = "CREATE INDEX IF NOT EXISTS idx_dorro_chats_mode ON dorro_chats(mode)";
constexpr std::string_view kIndex_xero_sync_log_business = "CREATE INDEX IF NOT EXISTS idx_xero_sync_log_business ON xero_sync_log(business_id)";
constexpr std::string_view kIndex_xero_sync_log_entity = "CREATE INDEX IF NOT EXISTS idx_xero_sync_log_entity ON xero_sync_log(entity_type, sync_status)";
constexpr std::string_view kIndex_xero_tokens_business = "CREATE INDEX IF NOT EXISTS idx_xero_tokens_business ON xero_tokens(business_id)";
constexpr std::string_view kIndex_quickbooks_tokens_business = "CREATE INDEX IF NOT EXISTS idx_quickbooks_tokens_business ON quickbooks_tokens(business_id)";
constexpr std::string_view kIndex_compliance_docs_user = "CREATE INDEX IF NOT EXISTS idx_compliance_docs_user ON compliance_documents(user_id)";
constexpr std::string_view kIndex_compliance_docs_expiry = "CREATE INDEX IF NOT EXISTS idx_compliance_docs_expiry ON compliance_documents(expiry_date)";
constexpr std::string_view kIndex_compliance_docs_status = "CREATE INDEX IF NOT EXISTS idx_compliance_docs_status ON compliance_documents(status)";
constexpr std::string_view kIndex_compliance_docs_category = "CREATE INDEX IF NOT EXISTS idx_compliance_docs_category ON compliance_documents(category)";
constexpr std::string_view kIndex_compliance_categories_industry = "CREATE INDEX IF NOT EXISTS idx_compliance_categories_industry ON compliance_categories(industry)";
constexpr std::string_view kIndex_compliance_notif_doc = "CREATE INDEX IF NOT EXISTS idx_compliance_notif_doc ON compliance_notification_log(document_id)";
// The Xero syncs look a row up by its remote id once per record; without these a sync of
// tens of thousands of invoices scans the table for each one.
constexpr std::string_view kIndex_transactions_xero = "CREATE INDEX IF NOT EXISTS idx_transactions_xero ON transactions(xero_invoice_id)";
constexpr std::string_view kIndex_customers_xero = "CREATE INDEX IF NOT EXISTS idx_customers_xero ON customers(xero_contact_id)";
constexpr std::string_view kIndex_payroll_runs_xero = "CREATE INDEX IF NOT EXISTS idx_payroll_runs_xero ON payroll_runs(xero_payrun_id)";
constexpr std::string_view kIndex_vendors_xero = "CREATE INDEX IF NOT EXISTS idx_vendors_xero ON vendors(xero_contact_id)";
// The same for the QuickBooks syncs' ids.
constexpr std::string_view kIndex_transactions_qb = "CREATE INDEX IF NOT EXISTS idx_transactions_qb ON transactions(qb_invoice_id)";
constexpr std::string_view kIndex_customers_qb = "CREATE INDEX IF NOT EXISTS idx_customers_qb ON customers(qb_customer_id)";
constexpr std::string_view kIndex_vendors_qb = "CREATE INDEX IF NOT EXISTS idx_vendors_qb ON vendors(qb_vendor_id)";

// ---------------------------------------------------------------------------------------------
// The steps, in order
// ---------------------------------------------------------------------------------------------

constexpr SchemaStep create(std::string_view sql) { return CreateStatement{sql}; }

constexpr SchemaStep add_column(std::string_view table, std::string_view column, std::string_view definition,
                                OnProbeFailure on_probe_failure = OnProbeFailure::Stop) {
    return ColumnAddition{table, column, definition, on_probe_failure};
}

constexpr SchemaStep seed(const SeedRows& rows) { return rows; }

// A new step goes at the end: a file made by an earlier version has run everything before it, so
// an upgraded file and a new one end with the same columns in the same order.
constexpr auto kSteps = std::to_array<SchemaStep>({
    create(kCreate_business),
    create(kCreate_data_sources),
    create(kCreate_transactions),
    create(kIndex_transactions_date),
    create(kIndex_transactions_type),
    create(kIndex_transactions_customer),
    create(kCreate_customers),
    create(kCreate_jobs),
    create(kCreate_kpi_snapshots),
    create(kIndex_kpi_date),
    create(kIndex_kpi_name),
    create(kCreate_health_scores),
    create(kIndex_health_date),
    create(kCreate_recommendations),
    create(kCreate_alerts),
    create(kCreate_conversations),
    create(kCreate_messages),
    create(kIndex_messages_conversation),
    create(kIndex_messages_conv_created),
    create(kCreate_imports),
    create(kCreate_settings),
    create(kCreate_column_mappings),

    // For these four a probe that fails counts as "missing": the addition is tried.
    add_column("transactions", "payment_status", "TEXT", OnProbeFailure::Add),
    add_column("transactions", "import_id", "TEXT", OnProbeFailure::Add),
    add_column("imports", "normalized", "INTEGER DEFAULT 0", OnProbeFailure::Add),

    create(kCreate_labor_cost_calculations),
    create(kCreate_employees),
    create(kIndex_employees_status),
    create(kIndex_employees_xero),
    create(kCreate_payroll_runs),
    create(kIndex_payroll_runs_period),
    create(kIndex_payroll_runs_status),
    create(kCreate_payroll_line_items),
    create(kIndex_payroll_items_run),
    create(kIndex_payroll_items_employee),
    create(kCreate_vendors),
    create(kIndex_vendors_name),
    create(kIndex_vendors_xero),
    create(kCreate_bank_accounts),
    create(kIndex_bank_accounts_active),
    create(kIndex_bank_accounts_xero),
    create(kCreate_inventory_items),
    create(kIndex_inventory_items_active),
    create(kIndex_inventory_items_code),
    create(kCreate_inventory_movements),
    create(kIndex_inventory_movements_item),
    create(kIndex_inventory_movements_date),
    create(kCreate_monthly_metrics),
    create(kIndex_monthly_metrics_period),

    // The index needs the column it covers.
    add_column("conversations", "worker_id", "TEXT", OnProbeFailure::Add),
    create(kIndex_conversations_worker),

    // Transactions' categories, tax and origin; the business profile's Xero link and details;
    // customers' origin and terms; employees' award and casual loading.
    add_column("transactions", "vendor_id", "TEXT"),
    add_column("transactions", "subcategory", "TEXT"),
    add_column("transactions", "tax_amount", "REAL DEFAULT 0"),
    add_column("transactions", "invoice_number", "TEXT"),
    add_column("transactions", "is_recurring", "INTEGER DEFAULT 0"),
    add_column("transactions", "xero_invoice_id", "TEXT"),
    add_column("transactions", "source", "TEXT DEFAULT 'manual'"),
    add_column("business", "xero_tenant_id", "TEXT"),
    add_column("business", "xero_organization_id", "TEXT"),
    add_column("business", "xero_connected_at", "TEXT"),
    add_column("business", "last_synced_at", "TEXT"),
    add_column("business", "business_type", "TEXT"),
    add_column("business", "abn", "TEXT"),
    add_column("business", "fiscal_year_end", "TEXT"),
    add_column("customers", "xero_contact_id", "TEXT"),
    add_column("customers", "source", "TEXT DEFAULT 'manual'"),
    add_column("customers", "customer_type", "TEXT DEFAULT 'individual'"),
    add_column("customers", "payment_terms", "TEXT"),
    add_column("customers", "status", "TEXT DEFAULT 'active'"),
    add_column("employees", "award_level", "TEXT"),
    add_column("employees", "casual_loading_rate", "REAL"),
    add_column("business", "country", "TEXT DEFAULT 'AU'"),
    add_column("business", "fair_work_award", "TEXT"),
    add_column("business", "onboarding_completed", "INTEGER DEFAULT 0"),
    add_column("business", "onboarding_completed_at", "TEXT"),
    add_column("business", "dorro_model_downloaded", "INTEGER DEFAULT 0"),

    create(kCreate_dorro_chats),
    create(kIndex_dorro_chats_business),
    create(kIndex_dorro_chats_mode),
    create(kCreate_xero_sync_log),
    create(kIndex_xero_sync_log_business),
    create(kIndex_xero_sync_log_entity),
    create(kCreate_xero_tokens),
    create(kIndex_xero_tokens_business),

    add_column("business", "state", "TEXT DEFAULT 'NSW'", OnProbeFailure::StopIfUnprepared),

    create(kCreate_industry_cost_factors),
    seed(seeds::kIndustryCostFactors),
    create(kCreate_payroll_tax_rates),
    seed(seeds::kPayrollTaxRates),
    create(kCreate_employee_cost_breakdown),
    create(kCreate_quickbooks_tokens),
    create(kIndex_quickbooks_tokens_business),

    // The QuickBooks link of each synced table, and which service wrote a sync log row.
    add_column("business", "qb_realm_id", "TEXT"),
    add_column("business", "qb_company_name", "TEXT"),
    add_column("business", "qb_connected_at", "TEXT"),
    add_column("customers", "qb_customer_id", "TEXT"),
    add_column("vendors", "qb_vendor_id", "TEXT"),
    add_column("transactions", "qb_invoice_id", "TEXT"),
    add_column("employees", "qb_employee_id", "TEXT"),
    add_column("bank_accounts", "qb_account_id", "TEXT"),
    add_column("xero_sync_log", "source", "TEXT DEFAULT 'xero'"),
    // Where the next Xero invoice fetch starts, and for which organisation (see xero/sync.hpp).
    add_column("business", "xero_invoice_watermark", "TEXT"),
    add_column("business", "xero_invoice_watermark_tenant", "TEXT"),

    create(kCreate_compliance_documents),
    create(kIndex_compliance_docs_user),
    create(kIndex_compliance_docs_expiry),
    create(kIndex_compliance_docs_status),
    create(kIndex_compliance_docs_category),
    create(kCreate_compliance_categories),
    create(kIndex_compliance_categories_industry),
    create(kCreate_compliance_notification_log),
    create(kIndex_compliance_notif_doc),
    seed(seeds::kComplianceCategories),

    // The syncs' look-ups by remote id (after the columns they cover exist on every file).
    create(kIndex_transactions_xero),
    create(kIndex_customers_xero),
    create(kIndex_payroll_runs_xero),
    create(kIndex_transactions_qb),
    create(kIndex_customers_qb),
    create(kIndex_vendors_qb),

    create(kCreate_normalized_imports),
    create(kCreate_import_date_columns),
    create(kCreate_import_sheets),
});

// What the list must hold for the steps and the up-to-date check to read it right: every CREATE
// names its object after IF NOT EXISTS (it runs on every opening, and the check finds the object
// by that name), no column is added twice, and nothing touches a table before the step that
// creates it.
constexpr bool steps_are_well_formed() {
    for (std::size_t i = 0; i < kSteps.size(); ++i) {
        std::string_view table;
        if (const auto* c = std::get_if<CreateStatement>(&kSteps[i])) {
            if (!c->creates_table() && !c->creates_index()) return false;
            if (c->name().empty()) return false;
            if (c->creates_table()) continue;
            const std::size_t on = c->sql.find(" ON ");
            if (on == std::string_view::npos) return false;
            table = c->sql.substr(on + 4);
            table = table.substr(0, table.find('('));
        } else if (const auto* a = std::get_if<ColumnAddition>(&kSteps[i])) {
            table = a->table;
            // A column added twice is a slip: the second entry would never run.
            for (std::size_t j = 0; j < i; ++j) {
                const auto* b = std::get_if<ColumnAddition>(&kSteps[j]);
                if (b && b->table == a->table && b->column == a->column) return false;
            }
        } else {
            table = std::get<SeedRows>(kSteps[i]).table;
        }
        bool created_before = false;
        for (std::size_t j = 0; j < i && !created_before; ++j) {
            const auto* c = std::get_if<CreateStatement>(&kSteps[j]);
            created_before = c && c->creates_table() && c->name() == table;
        }
        if (!created_before) return false;
    }
    return true;
}
static_assert(steps_are_well_formed());

// ---------------------------------------------------------------------------------------------
// Running a step
// ---------------------------------------------------------------------------------------------

// Table and column names are fixed names from this file, never user input; quotes are doubled
// anyway so a name can never end the literal.
std::string quoted(std::string_view name) {
    std::string out = "'";
    for (char c : name) {
        out += c;
        if (c == '\'') out += '\'';
    }
    out += '\'';
    return out;
}

struct ProbeFailure {
    bool unprepared;  // the probe could not be prepared (as opposed to failing while it ran)
    DbError error;
};

template <class Int>
std::expected<Int, ProbeFailure> probe_column(const Connection& conn, std::string_view table,
                                              std::string_view column) {
    const std::string sql = fmt::format("SELECT COUNT(*) FROM pragma_table_info({}) WHERE name={}", quoted(table),
                                        quoted(column));
    auto st = conn.prepare(sql);
    if (!st) return std::unexpected(ProbeFailure{true, std::move(st.error())});
    auto count = st->query_row([](Row& r) { return r.try_get<Int>(0); });
    if (!count) return std::unexpected(ProbeFailure{false, std::move(count.error())});
    return *count;
}

DbResult<void> run(const Connection& conn, std::string_view sql) {
    if (auto r = conn.execute(sql); !r) return std::unexpected(std::move(r.error()));
    return {};
}

DbResult<void> apply(const Connection& conn, const CreateStatement& create) { return run(conn, create.sql); }

DbResult<void> apply(const Connection& conn, const ColumnAddition& a) {
    auto count = probe_column<std::int32_t>(conn, a.table, a.column);
    if (count && *count > 0) return {};
    if (!count) {
        const bool stop = a.on_probe_failure == OnProbeFailure::Stop ||
                          (a.on_probe_failure == OnProbeFailure::StopIfUnprepared && count.error().unprepared);
        if (stop) return std::unexpected(std::move(count.error().error));
    }
    auto added = run(conn, fmt::format("ALTER TABLE {} ADD COLUMN {} {}", a.table, a.column, a.definition));
    if (!added) {
        // Another process opening the same file may have added it between the probe and here
        // (the app and a command-line tool starting together); the column is what was wanted.
        auto now = probe_column<std::int32_t>(conn, a.table, a.column);
        if (now && *now > 0) return {};
    }
    return added;
}

// Counts the seed rows the table lacks by its unique key.
std::string missing_seed_rows_query(const SeedRows& seed) {
    const std::string_view values = seed.insert_sql.substr(seed.insert_sql.find(" VALUES") + 1);
    return fmt::format("SELECT count(*) FROM ({}) AS v WHERE NOT EXISTS (SELECT 1 FROM {} AS t WHERE {})", values,
                       seed.table, seed.key_match);
}

// Writes only when a row is missing, so an intact file (a read-only one included) opens without
// a write.
DbResult<void> apply(const Connection& conn, const SeedRows& seed) {
    auto missing = conn.query_value<std::int64_t>(missing_seed_rows_query(seed));
    if (!missing) return std::unexpected(std::move(missing.error()));
    if (*missing == 0) return {};
    return run(conn, seed.insert_sql);
}

// A version that cannot be read counts as 0: the last step then simply marks the file.
std::int32_t read_user_version(const Connection& conn) {
    auto v = conn.query_value<std::int32_t>("PRAGMA user_version");
    return v ? *v : 0;
}

// One query that answers 1 when every step would change nothing: each table and index there (by
// type and name), each added column and each seed row, and a version mark no lower than this one.
std::string current_schema_query() {
    // Names per type tested with one IN list each: a long chain of OR terms would cost the query
    // planner more than the steps it saves.
    std::string tables, indexes;
    std::size_t table_count = 0, index_count = 0;
    std::vector<std::pair<std::string_view, std::vector<std::string_view>>> columns;  // by table, first seen first
    std::vector<std::string> seeds_missing;
    for (const SchemaStep& step : kSteps) {
        if (const auto* c = std::get_if<CreateStatement>(&step)) {
            std::string& list = c->creates_table() ? tables : indexes;
            if (!list.empty()) list += ", ";
            list += quoted(c->name());
            ++(c->creates_table() ? table_count : index_count);
        } else if (const auto* a = std::get_if<ColumnAddition>(&step)) {
            auto it = std::find_if(columns.begin(), columns.end(), [&](const auto& t) { return t.first == a->table; });
            if (it == columns.end()) it = columns.insert(columns.end(), {a->table, {}});
            it->second.push_back(a->column);
        } else {
            seeds_missing.push_back(missing_seed_rows_query(std::get<SeedRows>(step)));
        }
    }

    std::string sql = fmt::format(
        "SELECT (SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name IN ({})) = {}"
        " AND (SELECT count(*) FROM sqlite_schema WHERE type = 'index' AND name IN ({})) = {}",
        tables, table_count, indexes, index_count);
    // A statement naming a missing column (or table) fails to prepare, which answers "not current"
    // as well; naming them costs far less than reading each table's columns through the pragma.
    for (const auto& [table, names] : columns) {
        std::string list;
        for (std::string_view name : names) list += fmt::format("{}[{}]", list.empty() ? "" : ", ", name);
        sql += fmt::format(" AND NOT EXISTS (SELECT {} FROM [{}] WHERE 0)", list, table);
    }
    for (const std::string& missing : seeds_missing) sql += fmt::format(" AND ({}) = 0", missing);
    sql += fmt::format(" AND (SELECT user_version FROM pragma_user_version) >= {}", kSchemaVersion);
    return sql;
}

}  // namespace

std::span<const SchemaStep> schema_steps() { return kSteps; }

DbResult<std::int64_t> column_exists(const Connection& conn, std::string_view table, std::string_view column) {
    auto count = probe_column<std::int64_t>(conn, table, column);
    if (!count) return std::unexpected(std::move(count.error().error));
    return *count;
}

DbResult<void> set_user_version(const Connection& conn, std::int32_t version) {
    return conn.execute_batch(fmt::format("PRAGMA user_version = {}", version));
}

bool schema_is_current(const Connection& conn) {
    static const std::string query = current_schema_query();
    auto current = conn.query_value<std::int64_t>(query);
    return current && *current == 1;
}

// Each step commits on its own (no enclosing transaction) and is safe to repeat, so a failed
// opening picks up where it stopped on the next start.
// How often one step is tried again when the schema changed under it: each try sees the
// other openers' changes, so a few are plenty.
constexpr int kSchemaChangedRetries = 20;

DbResult<void> init_schema(const Connection& conn) {
    // A file that is up to date (every opening after the first) is checked by one read instead of
    // some hundred statements, each its own transaction.
    if (schema_is_current(conn)) return {};

    const std::int32_t version = read_user_version(conn);
    for (const SchemaStep& step : kSteps) {
        // Another opener of the same new file can change the schema between this step's
        // statements, and SQLite answers SQLITE_SCHEMA where it cannot prepare the statement
        // again by itself. Every step is safe to repeat, so it runs again on what is there now.
        for (int attempt = 0;; ++attempt) {
            auto r = std::visit([&](const auto& s) { return apply(conn, s); }, step);
            if (r) break;
            if ((r.error().code & 0xff) != SQLITE_SCHEMA || attempt == kSchemaChangedRetries) return r;
        }
    }
    // Only a file below the current version is marked; a newer one keeps its mark.
    if (version < kSchemaVersion) {
        if (auto r = set_user_version(conn, kSchemaVersion); !r) return r;
    }
    return {};
}

}  // namespace vantrel
