/*
 * Reads QuickBooks Online records through its query endpoint. Each list fetcher passes a query
 * template to fetch_all, which checks the realm id, then builds an address, sends it with
 * qbo_api_get and parses the body page by page until a short page ends the list. qbo_api_get
 * handles a single GET: it streams the body under a size limit and waits and retries on status
 * 429. The base address comes from the QboApi value, a test override guarded by a mutex, or the
 * environment, in that order. Failures come back as strings, and a list that fails midway returns
 * none of its records.
 */
#include "quickbooks/api_client.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "net/retry_after.hpp"
#include "oauth/oauth.hpp"

namespace vantrel {

namespace {

constexpr std::string_view kProductionBase = "https://quickbooks.api.intuit.com/v3/company";
constexpr std::string_view kSandboxBase = "https://sandbox-quickbooks.api.intuit.com/v3/company";

// From sending the request to the last byte of its body.
constexpr auto kRequestTimeout = std::chrono::seconds(30);
constexpr auto kDefaultRetryWait = std::chrono::seconds(5);
// However long the service asks for, a sync does not sit still longer than this per retry.
constexpr std::uint64_t kLongestRetryWaitSeconds = 60;
// A page of 1000 large invoices stays far below this.
constexpr std::size_t kMaxPageBytes = 64u << 20;
// An error answer's body only goes into a message.
constexpr std::size_t kMaxErrorBodyBytes = 64u << 10;

// Guards g_test_base, which one thread may replace while others are building addresses.
std::mutex g_base_mutex;
std::optional<std::string> g_test_base;

// The template arrives as a parameter, so fmt can't check it at compile time and needs
// fmt::runtime. It must hold two placeholders, start before page size: a start of 1001 ends the
// query with `STARTPOSITION 1001 MAXRESULTS 1000`.
std::string page_query(std::string_view query_template, std::uint64_t start) {
    return fmt::format(fmt::runtime(query_template), start, kQboPageSize);
}

// Reads every page of an entity's list, one request after another.
template <class Item>
std::expected<std::vector<Item>, std::string> fetch_all(const QboApi& api, std::string_view access_token,
                                                        std::string_view realm_id, std::string_view query_template) {
    // Must come before the address is built, since qbo_query_url inserts the realm id unescaped.
    if (!is_qbo_realm_id(realm_id)) return std::unexpected(std::string(kInvalidQboRealmId));
    const std::string_view entity = qbo_entity_key<Item>();
    std::vector<Item> all;
    // STARTPOSITION counts from 1. A list of 2,500 records is read from 1, 1001 and 2001, and the
    // third page, with 500 records, ends it. A list of exactly 2,000 takes a third request that
    // returns an empty page.
    std::uint64_t start = 1;
    std::uint64_t bytes_read = 0;
    for (std::uint64_t page_number = 1;; ++page_number) {
        // Asked before the request, so a page past the bound is never fetched.
        if (auto refusal = net::page_refusal(api.list_bounds, entity, page_number))
            return std::unexpected(std::move(*refusal));
        auto response = qbo_api_get(api, qbo_query_url(api, realm_id, page_query(query_template, start)), access_token);
        if (!response) return std::unexpected(std::move(response.error()));
        if (!response->body)
            return std::unexpected(fmt::format("Failed to parse {} response: {}", entity, response->body.error()));
        // bytes_read holds the earlier pages only and this page's size is passed beside it, so the
        // bound is judged before the body is parsed or counted.
        if (auto refusal = net::bytes_refusal(api.list_bounds, entity, bytes_read, response->body->size()))
            return std::unexpected(std::move(*refusal));
        bytes_read += response->body->size();
        auto page = read_qbo_page<Item>(*response->body);
        if (!page) return std::unexpected(fmt::format("Failed to parse {} response: {}", entity, page.error()));
        // Taken before the page is moved from, because both the end test and the next start depend
        // on it.
        const std::size_t count = page->size();
        if (auto refusal = net::records_refusal(api.list_bounds, entity, all.size(), count))
            return std::unexpected(std::move(*refusal));
        if (all.empty()) all = std::move(*page);
        else std::move(page->begin(), page->end(), std::back_inserter(all));
        if (count < kQboPageSize) return all;
        start += count;
    }
}

}  // namespace

std::string qbo_api_base_for(const char* sandbox) {
    // Anything but exactly "true" (invalid UTF-8 included) is production.
    const bool use_sandbox = sandbox && std::string_view(sandbox) == "true";
    return std::string(use_sandbox ? kSandboxBase : kProductionBase);
}

const std::string& qbo_api_base_url() {
    // A function-local static is initialised once even when first calls race, so the variable is
    // read a single time and later changes to it have no effect.
    static const std::string base = qbo_api_base_for(std::getenv("QBO_SANDBOX"));
    return base;
}

void set_qbo_api_origin_for_testing(std::optional<std::string> origin) {
    std::lock_guard lock(g_base_mutex);
    // The path is appended as is, so an origin with a trailing slash would give a double slash.
    g_test_base = origin ? std::optional(*origin + "/v3/company") : std::nullopt;
}

// The object's own base_url wins, then the test override, then the environment's choice. It
// returns a copy because the override may be replaced as soon as the lock is released.
std::string QboApi::base() const {
    if (base_url) return *base_url;
    {
        std::lock_guard lock(g_base_mutex);
        if (g_test_base) return *g_test_base;
    }
    return qbo_api_base_url();
}

void QboApi::wait(std::chrono::seconds s) const {
    if (sleep) sleep(s);
    else std::this_thread::sleep_for(s);
}

// The empty test is needed because all_of holds for an empty range. Comparing against '0' and '9'
// admits ASCII digits alone, whatever the locale.
bool is_qbo_realm_id(std::string_view realm_id) {
    return !realm_id.empty() && realm_id.size() <= kMaxQboRealmIdLength &&
           std::ranges::all_of(realm_id, [](char c) { return c >= '0' && c <= '9'; });
}

// Only the query is encoded, so `FROM Bill` travels as `FROM%20Bill`. The realm id goes in
// unchanged and must have passed is_qbo_realm_id.
std::string qbo_query_url(const QboApi& api, std::string_view realm_id, std::string_view query) {
    return fmt::format("{}/{}/query?query={}", api.base(), realm_id, oauth::percent_encode(query));
}

std::string qbo_query_url(std::string_view realm_id, std::string_view query) {
    return qbo_query_url(QboApi{}, realm_id, query);
}

// The cap is applied while the value is still unsigned, so even a huge number fits the signed
// cast. A parsed 7 waits 7 seconds, 120 waits 60, and a missing or unreadable header waits 5.
std::chrono::seconds qbo_retry_wait(const std::optional<std::string>& header) {
    const auto seconds = header ? net::retry_after_seconds(*header) : std::nullopt;
    if (!seconds) return kDefaultRetryWait;
    return std::chrono::seconds(static_cast<std::int64_t>(std::min(*seconds, kLongestRetryWaitSeconds)));
}

// An error means there was no usable answer: no status, a 401, a lasting 429 or another status
// outside 2xx. A 2xx whose body broke off or grew too large still returns a response, with the
// reason in its `body`, so callers must check both levels.
std::expected<QboResponse, std::string> qbo_api_get(const QboApi& api, const std::string& url,
                                                    std::string_view access_token) {
    net::HttpOptions options;
    options.total_timeout = kRequestTimeout;
    options.same_origin_redirects = true;
    for (int attempt = 1; attempt <= kQboApiAttempts; ++attempt) {
        auto request = net::HttpRequest::get(url);
        request.bearer(access_token);
        request.header("Accept", "application/json");

        // Streamed so that a body that breaks off after a good status is told apart from a
        // request that never got an answer, and so that each kind of body has its own bound.
        std::optional<long> status;
        // This state is declared inside the loop, so a retry starts with no status and an empty
        // body.
        std::string body;
        std::size_t limit = 0;
        bool over_limit = false;
        net::StreamHandlers handlers;
        // 429 and 401 are settled by the status alone, so their bodies are declined. For the rest,
        // the status picks the limit before any chunk is weighed: 64 MiB for 2xx, 64 KiB
        // otherwise.
        handlers.on_head = [&](const net::HttpResponse& head) {
            status = head.status;
            if (head.status == 429 || head.status == 401) return false;
            limit = head.status >= 200 && head.status <= 299 ? kMaxPageBytes : kMaxErrorBodyBytes;
            return true;
        };
        handlers.on_chunk = [&](std::string_view chunk) {
            // Tested before appending, so `body` never grows past the limit.
            if (body.size() + chunk.size() > limit) {
                over_limit = true;
                return false;
            }
            body.append(chunk);
            return true;
        };
        auto result = api.client().stream(request, handlers, options);
        // The status is looked at before `result`, because a transfer can fail after the head has
        // arrived; only a missing status means that no answer came.
        if (!status) {
            const std::string cause = result ? std::string("no response received") : result.error().message;
            return std::unexpected("QBO API request failed: " + cause);
        }
        if (*status == 429) {
            // The last attempt returns without waiting, so three attempts mean at most two waits,
            // 120 seconds together at the cap.
            if (attempt == kQboApiAttempts)
                return std::unexpected(fmt::format("QBO rate limit exceeded after {} retries", kQboApiAttempts));
            api.wait(qbo_retry_wait(result ? result->head.header("Retry-After") : std::nullopt));
            continue;
        }
        if (*status == 401) return std::unexpected(std::string("QBO token expired — please refresh or reconnect"));
        // An error body that broke off or passed its limit is left out of the message, not quoted
        // in part.
        const bool body_read = result && !over_limit;
        if (*status < 200 || *status > 299)
            return std::unexpected(
                fmt::format("QBO API error ({}): {}", net::http_status_text(*status), body_read ? body : ""));
        // When the transfer failed after the head, `result` holds no head to move, so one is made
        // with just the status seen by on_head.
        QboResponse response{result ? std::move(result->head) : net::HttpResponse{.status = *status}, std::move(body)};
        // Checked first so that a body stopped by on_chunk reports its size, whatever `result`
        // says. Only 2xx gets this far, so kMaxPageBytes is the limit that applied.
        if (over_limit) response.body = std::unexpected(fmt::format("response body larger than {} bytes", kMaxPageBytes));
        else if (!result) response.body = std::unexpected(result.error().message);
        return response;
    }
    // Each turn of the loop returns or, before the last attempt, continues, so this would be
    // reached only with kQboApiAttempts below 1.
    return std::unexpected(fmt::format("QBO rate limit exceeded after {} retries", kQboApiAttempts));
}

// The item type chooses the page reader and the name used in errors, while the template chooses
// what the service returns, so the two must name the same entity. The same holds for the fetchers
// below.
std::expected<std::vector<QboCustomer>, std::string> fetch_qbo_customers(const QboApi& api,
                                                                         std::string_view access_token,
                                                                         std::string_view realm_id) {
    return fetch_all<QboCustomer>(api, access_token, realm_id, "SELECT * FROM Customer STARTPOSITION {} MAXRESULTS {}");
}

std::expected<std::vector<QboVendor>, std::string> fetch_qbo_vendors(const QboApi& api, std::string_view access_token,
                                                                     std::string_view realm_id) {
    return fetch_all<QboVendor>(api, access_token, realm_id, "SELECT * FROM Vendor STARTPOSITION {} MAXRESULTS {}");
}

std::expected<std::vector<QboInvoice>, std::string> fetch_qbo_invoices(const QboApi& api,
                                                                       std::string_view access_token,
                                                                       std::string_view realm_id) {
    return fetch_all<QboInvoice>(api, access_token, realm_id, "SELECT * FROM Invoice STARTPOSITION {} MAXRESULTS {}");
}

std::expected<std::vector<QboBill>, std::string> fetch_qbo_bills(const QboApi& api, std::string_view access_token,
                                                                 std::string_view realm_id) {
    return fetch_all<QboBill>(api, access_token, realm_id, "SELECT * FROM Bill STARTPOSITION {} MAXRESULTS {}");
}

std::expected<std::vector<QboEmployee>, std::string> fetch_qbo_employees(const QboApi& api,
                                                                         std::string_view access_token,
                                                                         std::string_view realm_id) {
    return fetch_all<QboEmployee>(api, access_token, realm_id,
                                  "SELECT * FROM Employee STARTPOSITION {} MAXRESULTS {}");
}

// The service applies the filter, so pages and start positions count matching accounts only, and a
// short page still marks the end.
std::expected<std::vector<QboAccount>, std::string> fetch_qbo_bank_accounts(const QboApi& api,
                                                                            std::string_view access_token,
                                                                            std::string_view realm_id) {
    return fetch_all<QboAccount>(
        api, access_token, realm_id,
        "SELECT * FROM Account WHERE AccountType = 'Bank' AND Active = true STARTPOSITION {} MAXRESULTS {}");
}

// A single query without paging, so it bypasses fetch_all and has to check the realm id itself.
// The list bounds don't apply; the page size limit in qbo_api_get still does.
std::expected<QboCompanyInfo, std::string> fetch_qbo_company_info(const QboApi& api, std::string_view access_token,
                                                                  std::string_view realm_id) {
    if (!is_qbo_realm_id(realm_id)) return std::unexpected(std::string(kInvalidQboRealmId));
    auto response = qbo_api_get(api, qbo_query_url(api, realm_id, "SELECT * FROM CompanyInfo"), access_token);
    if (!response) return std::unexpected(std::move(response.error()));
    if (!response->body) return std::unexpected("Failed to parse CompanyInfo response: " + response->body.error());
    auto page = read_qbo_page<QboCompanyInfo>(*response->body);
    if (!page) return std::unexpected("Failed to parse CompanyInfo response: " + page.error());
    // front() on an empty vector is undefined, so an answer without records has to become an error
    // first.
    if (page->empty()) return std::unexpected(std::string("No company info returned"));
    return std::move(page->front());
}

}  // namespace vantrel
