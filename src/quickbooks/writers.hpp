#pragma once
// Turning lists of QuickBooks records into local rows: customers, vendors, invoices and bills (as
// income and expense transactions), employees and bank accounts. Each record is matched by its
// QuickBooks id in the table's own column (`qb_customer_id`, `qb_vendor_id`, `qb_invoice_id` with
// "inv_"/"bill_" before the id, `qb_employee_id`, `qb_account_id`): a row that carries it is
// updated, otherwise a row is inserted. Rows entered by hand, imported or from Xero never match.
//
// Two forms: the full-sync form takes the business id and records the batch in `xero_sync_log`
// (source 'quickbooks', 'started' before the first record, 'completed' with the count after the
// last); the entity form writes the same rows and no log row (employees: see below).
//
// A writer holds the database lock for its whole batch. A failing UPDATE or INSERT stops it with
// the database's own text; the rows written before it stay and the log row stays 'started'.
// Every writer answers the number of records it wrote; a record listed twice counts twice.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quickbooks/records.hpp"

namespace vantrel {

class Clock;
class Connection;
class DatabaseConnection;

// `clock` gives the batch's "now" (taken once per batch, after the lock is held).

// ---- full-sync form ------------------------------------------------------------------------

std::expected<std::uint32_t, std::string> sync_qbo_customers(DatabaseConnection& db, std::string_view business_id,
                                                             const std::vector<QboCustomer>& customers,
                                                             const Clock& clock);
std::expected<std::uint32_t, std::string> sync_qbo_vendors(DatabaseConnection& db, std::string_view business_id,
                                                           const std::vector<QboVendor>& vendors,
                                                           const Clock& clock);
std::expected<std::uint32_t, std::string> sync_qbo_invoices(DatabaseConnection& db, std::string_view business_id,
                                                            const std::vector<QboInvoice>& invoices,
                                                            const Clock& clock);
std::expected<std::uint32_t, std::string> sync_qbo_bills(DatabaseConnection& db, std::string_view business_id,
                                                         const std::vector<QboBill>& bills,
                                                         const Clock& clock);
// Writes `HireDate` and `ReleasedDate` as the start and end dates (NULL when absent).
std::expected<std::uint32_t, std::string> sync_qbo_employees(DatabaseConnection& db, std::string_view business_id,
                                                             const std::vector<QboEmployee>& employees,
                                                             const Clock& clock);
std::expected<std::uint32_t, std::string> sync_qbo_bank_accounts(DatabaseConnection& db, std::string_view business_id,
                                                                 const std::vector<QboAccount>& accounts,
                                                                 const Clock& clock);

// ---- entity form ---------------------------------------------------------------------------

std::expected<std::uint32_t, std::string> sync_qbo_customers(DatabaseConnection& db,
                                                             const std::vector<QboCustomer>& customers,
                                                             const Clock& clock);
std::expected<std::uint32_t, std::string> sync_qbo_vendors(DatabaseConnection& db,
                                                           const std::vector<QboVendor>& vendors,
                                                           const Clock& clock);
// Invoices first, then bills, under one lock and one count.
std::expected<std::uint32_t, std::string> sync_qbo_transactions(DatabaseConnection& db,
                                                                const std::vector<QboInvoice>& invoices,
                                                                const std::vector<QboBill>& bills,
                                                                const Clock& clock);
// Start and end dates are not written: an updated employee keeps its stored dates, a new one has none.
std::expected<std::uint32_t, std::string> sync_qbo_employees(DatabaseConnection& db,
                                                             const std::vector<QboEmployee>& employees,
                                                             const Clock& clock);
std::expected<std::uint32_t, std::string> sync_qbo_bank_accounts(DatabaseConnection& db,
                                                                 const std::vector<QboAccount>& accounts,
                                                                 const Clock& clock);

// ---- sync log (the caller holds the lock) --------------------------------------------------

// Inserts a 'started' row for the kind; none when the insert fails (not reported further).
std::optional<std::int64_t> start_sync_log(const Connection& conn, std::string_view business_id,
                                           std::string_view entity_type, std::string_view now);
// Marks the row 'completed' with the count; a failure is not reported further.
void complete_sync_log(const Connection& conn, std::int64_t row_id, std::int32_t count, std::string_view now);

}  // namespace vantrel
