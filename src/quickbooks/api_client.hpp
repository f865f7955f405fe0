#pragma once
// Reading QuickBooks Online's accounting query API: the request address of a query, one
// authorised GET with its rate-limit retries, and the paged fetchers of each entity built on it.
// The caller hands in the access token and realm id; no tokens, no database, no state between
// calls but the base address.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/http_client.hpp"
#include "net/list_bounds.hpp"
#include "quickbooks/records.hpp"

namespace vantrel {

inline constexpr std::uint64_t kQboPageSize = 1000;

// How far one list is read: a million records, the thousand full pages that hold them, or
// 256 MiB of pages.
inline constexpr net::ListBounds kQboListBounds{1'000'000, 1'000, net::kListMaxBytes};

// What the API calls go through. Tests hand in a client aimed at a fake, its address, a sleep
// that records the waits instead of taking them and bounds small enough to reach.
struct QboApi {
    net::HttpClient* http = nullptr;         // none: the process's shared client
    std::optional<std::string> base_url;     // none: qbo_api_base_url()
    std::function<void(std::chrono::seconds)> sleep;  // none: the calling thread sleeps
    net::ListBounds list_bounds = kQboListBounds;

    net::HttpClient& client() const { return http ? *http : net::shared_http_client(); }
    std::string base() const;
    void wait(std::chrono::seconds s) const;
};

inline constexpr int kQboApiAttempts = 3;

// The accounting API's company base ("…/v3/company", no trailing slash): the sandbox's when
// QBO_SANDBOX is exactly "true" at first use, production's otherwise; fixed for the process.
const std::string& qbo_api_base_url();

// The base QBO_SANDBOX's value chooses (none: the variable is unset).
std::string qbo_api_base_for(const char* sandbox);
// Test builds aim every later request at a loopback fake: `origin` is "http://127.0.0.1:PORT"
// (VANTREL_TEST_QBO_API_URL), the base becomes origin + "/v3/company"; none undoes it.
void set_qbo_api_origin_for_testing(std::optional<std::string> origin);

// A company id as Intuit issues it: 1 to 32 decimal digits. It is a path segment of every API
// call, which carries the bearer token: anything else ("../x?y=") could send that call, token and
// all, to another path of the host, so it is refused before any request is made.
inline constexpr std::size_t kMaxQboRealmIdLength = 32;
inline constexpr std::string_view kInvalidQboRealmId =
    "Invalid QuickBooks company id (realmId): it must be 1 to 32 digits";
bool is_qbo_realm_id(std::string_view realm_id);

// "{base}/{realm_id}/query?query={query}": the query percent-encoded over its UTF-8 bytes (RFC
// 3986's unreserved characters stay), the realm id unchanged (the fetchers below check it).
std::string qbo_query_url(std::string_view realm_id, std::string_view query);
std::string qbo_query_url(const QboApi& api, std::string_view realm_id, std::string_view query);

// The wait a 429 asks for: the Retry-After header's whole seconds (at most a minute), else 5.
std::chrono::seconds qbo_retry_wait(const std::optional<std::string>& header);

// A successful answer: its head, and its body or why the body could not be read (a time-out
// or a body over the size limit, after the status had arrived).
struct QboResponse {
    net::HttpResponse head;
    std::expected<std::string, std::string> body;
};

// One authorised GET (at most three attempts, only 429 retried); an answer with status 2xx. A
// redirect is followed only within the address's own origin: the call carries the token.
std::expected<QboResponse, std::string> qbo_api_get(const QboApi& api, const std::string& url,
                                                    std::string_view access_token);

// Every record of the entity, page by page, in page order; a list that passes the api's bounds
// (records, pages or bytes read) fails whole. A realm id that is no company id fails with
// kInvalidQboRealmId and sends nothing; so does the company lookup.
std::expected<std::vector<QboCustomer>, std::string> fetch_qbo_customers(const QboApi& api,
                                                                         std::string_view access_token,
                                                                         std::string_view realm_id);
std::expected<std::vector<QboVendor>, std::string> fetch_qbo_vendors(const QboApi& api, std::string_view access_token,
                                                                     std::string_view realm_id);
std::expected<std::vector<QboInvoice>, std::string> fetch_qbo_invoices(const QboApi& api,
                                                                       std::string_view access_token,
                                                                       std::string_view realm_id);
std::expected<std::vector<QboBill>, std::string> fetch_qbo_bills(const QboApi& api, std::string_view access_token,
                                                                 std::string_view realm_id);
std::expected<std::vector<QboEmployee>, std::string> fetch_qbo_employees(const QboApi& api,
                                                                         std::string_view access_token,
                                                                         std::string_view realm_id);
// Active accounts of type Bank only.
std::expected<std::vector<QboAccount>, std::string> fetch_qbo_bank_accounts(const QboApi& api,
                                                                            std::string_view access_token,
                                                                            std::string_view realm_id);
// The first company record of the company query.
std::expected<QboCompanyInfo, std::string> fetch_qbo_company_info(const QboApi& api, std::string_view access_token,
                                                                  std::string_view realm_id);

}  // namespace vantrel
