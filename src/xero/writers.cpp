#include "xero/writers.hpp"

namespace vantrel {

namespace {
std::string not_ready() { return "Xero record writers are not available yet"; }
}  // namespace

std::expected<std::uint32_t, std::string> sync_xero_contacts(DatabaseConnection&, const std::vector<XeroContact>&,
                                                             std::string_view, const Clock*) {
    return std::unexpected(not_ready());
}
std::expected<XeroInvoiceCounts, std::string> sync_xero_invoices(DatabaseConnection&, const std::vector<XeroInvoice>&,
                                                                 std::string_view, const Clock*) {
    return std::unexpected(not_ready());
}
std::expected<std::uint32_t, std::string> sync_xero_employees(DatabaseConnection&,
                                                              const std::vector<XeroPayrollEmployee>&,
                                                              std::string_view, const Clock*) {
    return std::unexpected(not_ready());
}
std::expected<std::uint32_t, std::string> sync_xero_pay_runs(DatabaseConnection&, const std::vector<XeroPayRun>&,
                                                             std::string_view, const Clock*) {
    return std::unexpected(not_ready());
}
std::expected<std::uint32_t, std::string> sync_xero_bank_accounts(DatabaseConnection&, const std::vector<XeroAccount>&,
                                                                  std::string_view, const XeroBankBalances&,
                                                                  const Clock*) {
    return std::unexpected(not_ready());
}
std::expected<std::uint32_t, std::string> sync_xero_contacts_entity(DatabaseConnection&,
                                                                    const std::vector<XeroContact>&, const Clock*) {
    return std::unexpected(not_ready());
}
std::expected<std::uint32_t, std::string> sync_xero_invoices_entity(DatabaseConnection&,
                                                                    const std::vector<XeroInvoice>&, const Clock*) {
    return std::unexpected(not_ready());
}
std::expected<std::uint32_t, std::string> sync_xero_employees_entity(DatabaseConnection&,
                                                                     const std::vector<XeroPayrollEmployee>&,
                                                                     const Clock*) {
    return std::unexpected(not_ready());
}
std::expected<std::uint32_t, std::string> sync_xero_bank_accounts_entity(DatabaseConnection&,
                                                                         const std::vector<XeroAccount>&,
                                                                         const XeroBankBalances&, const Clock*) {
    return std::unexpected(not_ready());
}

std::vector<XeroAccount> xero_bank_accounts(const std::vector<XeroAccount>&) { return {}; }
std::string strip_account_number(std::string_view text) { return std::string(text); }

}  // namespace vantrel
