#pragma once
// Turning lists of Xero records into local rows: contacts into customers and vendors, invoices
// and bills into transactions, payroll employees into employees, pay runs into payroll runs and
// their line items, bank accounts into bank accounts. Every writer upserts by the record's Xero
// id, never touches rows entered by hand, and only adds or updates.
//
// Two forms: the full-sync form (a business id, one completed `xero_sync_log` row per writer) and
// the entity form used when one kind is synced alone (no business id, no log row, and the small
// differences noted on each `*_entity` function).
//
// Each writer holds the database lock for its whole run. A failing UPDATE or INSERT stops it with
// the database error's own text; the rows written before it stay and no log row is written.

#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "xero/records.hpp"

namespace vantrel {

class Clock;
class DatabaseConnection;

// Closing balance by Xero account id (the Bank Summary report).
using XeroBankBalances = std::map<std::string, double>;

struct XeroInvoiceCounts {
    std::uint32_t sales_invoices = 0;
    std::uint32_t bills = 0;

    std::uint32_t total() const { return sales_invoices + bills; }
};

// ---- full-sync form ------------------------------------------------------------------------
// `clock` gives "now" (taken once per writer).

// Customer rows plus vendor rows written.
std::expected<std::uint32_t, std::string> sync_xero_contacts(DatabaseConnection& db,
                                                             const std::vector<XeroContact>& contacts,
                                                             std::string_view business_id,
                                                             const Clock& clock);

std::expected<XeroInvoiceCounts, std::string> sync_xero_invoices(DatabaseConnection& db,
                                                                 const std::vector<XeroInvoice>& invoices,
                                                                 std::string_view business_id,
                                                                 const Clock& clock);

std::expected<std::uint32_t, std::string> sync_xero_employees(DatabaseConnection& db,
                                                              const std::vector<XeroPayrollEmployee>& employees,
                                                              std::string_view business_id,
                                                              const Clock& clock);

// Pay runs written (line items are not counted).
std::expected<std::uint32_t, std::string> sync_xero_pay_runs(DatabaseConnection& db,
                                                             const std::vector<XeroPayRun>& pay_runs,
                                                             std::string_view business_id,
                                                             const Clock& clock);

// Writes the bank accounts among `accounts` (see `xero_bank_accounts`).
std::expected<std::uint32_t, std::string> sync_xero_bank_accounts(DatabaseConnection& db,
                                                                  const std::vector<XeroAccount>& accounts,
                                                                  std::string_view business_id,
                                                                  const XeroBankBalances& balances,
                                                                  const Clock& clock);

// ---- entity form ---------------------------------------------------------------------------

// Vendors' payment terms are neither worked out nor written: an updated vendor keeps its stored
// terms, a new one has none.
std::expected<std::uint32_t, std::string> sync_xero_contacts_entity(DatabaseConnection& db,
                                                                    const std::vector<XeroContact>& contacts,
                                                                    const Clock& clock);

// One count for both kinds; an invoice without a number is described "Invoice ?" / "Bill ?".
std::expected<std::uint32_t, std::string> sync_xero_invoices_entity(DatabaseConnection& db,
                                                                    const std::vector<XeroInvoice>& invoices,
                                                                    const Clock& clock);

// Start and end dates are neither worked out nor written: an updated employee keeps its stored
// dates, a new one has none.
std::expected<std::uint32_t, std::string> sync_xero_employees_entity(
    DatabaseConnection& db, const std::vector<XeroPayrollEmployee>& employees, const Clock& clock);

std::expected<std::uint32_t, std::string> sync_xero_bank_accounts_entity(DatabaseConnection& db,
                                                                         const std::vector<XeroAccount>& accounts,
                                                                         const XeroBankBalances& balances,
                                                                         const Clock& clock);

// ---- helpers -------------------------------------------------------------------------------

// The accounts whose Type is "BANK" and whose Status is not "ARCHIVED", in list order.
std::vector<XeroAccount> xero_bank_accounts(const std::vector<XeroAccount>& accounts);

// The text without its hyphens and blanks.
std::string strip_account_number(std::string_view text);

}  // namespace vantrel
