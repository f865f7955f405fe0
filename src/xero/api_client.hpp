#pragma once
// Reading Xero's accounting and payroll APIs: one authorised GET with its rate-limit retries, and
// the fetchers of accounts, contacts, invoices, bank balances and payroll employees built on it.
// No database work and no state between calls.

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/http_client.hpp"
#include "net/list_bounds.hpp"
#include "xero/tokens.hpp"
#include "xero/records.hpp"

namespace vantrel {

// A page this full may have a successor.
inline constexpr std::size_t kXeroPageSize = 100;

// How far one list is read: a million records, the ten thousand full pages that hold them, or
// 256 MiB of pages (some hundred thousand invoices with their line items).
inline constexpr net::ListBounds kXeroListBounds{1'000'000, 10'000, net::kListMaxBytes};

// What the API calls go through. Tests hand in a client aimed at a fake, a sleep that records
// the waits instead of taking them and bounds small enough to reach.
struct XeroApi {
    net::HttpClient* http = nullptr;  // none: the process's shared client
    std::optional<XeroEndpoints> endpoints;  // none: xero_endpoints()
    std::function<void(std::chrono::seconds)> sleep;  // none: the thread sleeps
    net::ListBounds list_bounds = kXeroListBounds;

    net::HttpClient& client() const { return http ? *http : net::shared_http_client(); }
    XeroEndpoints where() const { return endpoints ? *endpoints : xero_endpoints(); }
    void wait(std::chrono::seconds s) const;
};

inline constexpr int kXeroApiAttempts = 3;

// One authorised GET (at most three attempts, only 429 retried); a response with status 2xx. A
// redirect is followed only within the address's own origin: the call carries the token.
std::expected<net::HttpResponse, std::string> xero_api_get(const XeroApi& api, const std::string& url,
                                                           std::string_view access_token, std::string_view tenant_id,
                                                           const net::HeaderList& query);

// The wait a 429 asks for: the Retry-After header's whole seconds, else 5.
std::chrono::seconds xero_retry_wait(const std::optional<std::string>& header);

std::expected<std::vector<XeroAccount>, std::string> fetch_xero_accounts(const XeroApi& api, std::string_view token,
                                                                         std::string_view tenant_id);
// The paged lists fail whole when a page has no list (Xero always sends one, empty or not) and
// when the list passes the api's bounds (records, pages or bytes read).
std::expected<std::vector<XeroContact>, std::string> fetch_xero_contacts(const XeroApi& api, std::string_view token,
                                                                         std::string_view tenant_id);
std::expected<std::vector<XeroInvoice>, std::string> fetch_xero_invoices(const XeroApi& api, std::string_view token,
                                                                         std::string_view tenant_id,
                                                                         const std::optional<std::string>& modified_since);
// Closing balance by Xero account id, from the Bank Summary report.
std::expected<std::map<std::string, double>, std::string> fetch_xero_bank_summary(const XeroApi& api,
                                                                                  std::string_view token,
                                                                                  std::string_view tenant_id);
std::expected<std::vector<XeroPayrollEmployee>, std::string> fetch_xero_payroll_employees(const XeroApi& api,
                                                                                         std::string_view token,
                                                                                         std::string_view tenant_id);
// Every page of pay runs; all pages or an error.
std::expected<std::vector<XeroPayRun>, std::string> fetch_xero_pay_runs(const XeroApi& api, std::string_view token,
                                                                        std::string_view tenant_id);
std::expected<std::optional<XeroPayrollEmployee>, std::string> fetch_xero_payroll_employee(
    const XeroApi& api, std::string_view token, std::string_view tenant_id, std::string_view employee_id);

// "$1,234.56" -> 1234.56; what is not a number reads as 0.
double parse_amount_text(std::string_view text);

// "/Date(1539561600000+0000)/" -> "2018-10-15"; other texts cut to their first ten bytes.
std::string xero_date_to_ymd(std::string_view text);

}  // namespace vantrel
