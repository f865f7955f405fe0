/*
 * Reads accounts, contacts, invoices, payroll data and bank balances from Xero over HTTP, and
 * turns Xero's amount and date texts into plain values. Each fetch goes through xero_api_get,
 * which sends the request, repeats it on status 429 and turns any other failure into an error
 * text. Paged lists go through fetch_pages, which asks for one page after another until a short
 * one arrives, while single answers are decoded where they are fetched. The bank summary is walked
 * as raw JSON instead, with parse_amount_text reading its figures. The caller's XeroApi supplies
 * the client, the addresses, the list bounds and the sleep.
 */
#include "xero/api_client.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <thread>

#include "net/retry_after.hpp"
#include "oauth/oauth.hpp"

namespace vantrel {

namespace {

using nlohmann::json;

// Handed to each send separately, so the waits between attempts come on top of it.
constexpr auto kApiTimeout = std::chrono::seconds(30);
// Used when a 429 answer has no Retry-After header or one that gives no number of seconds.
constexpr auto kDefaultRetryWait = std::chrono::seconds(5);
// A wait longer than this is no wait a person sits through; it also keeps the arithmetic of the
// sleep inside its range.
constexpr std::uint64_t kLongestWaitSeconds = 1'000'000'000ULL;

// Writes by length, so a percent sign or a zero byte in Xero's text goes out unchanged.
void log_line(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

// Reads every page of a paged list, one request after another, within the api's bounds.
template <class Page, class Item>
std::expected<std::vector<Item>, std::string> fetch_pages(const XeroApi& api, const std::string& url,
                                                          std::string_view token, std::string_view tenant_id,
                                                          const std::optional<std::string>& modified_since,
                                                          std::vector<Item> Page::*list, std::string_view what) {
    // Success means the complete list: a failure on a later page returns only the error and drops
    // what was gathered so far.
    std::vector<Item> all;
    std::uint64_t bytes_read = 0;
    for (std::uint64_t page = 1;; ++page) {
        // The three bounds are checked at the point where each can still save work: the page
        // number before the request, the bytes before decoding, the record count before appending.
        if (auto refusal = net::page_refusal(api.list_bounds, what, page)) return std::unexpected(std::move(*refusal));
        net::HeaderList query = {{"page", std::to_string(page)}};
        if (modified_since) query.emplace_back("If-Modified-Since", *modified_since);
        auto response = xero_api_get(api, url, token, tenant_id, query);
        if (!response) return std::unexpected(std::move(response.error()));
        // Takes the earlier total and this body's size separately; the total grows only once the
        // page is accepted.
        if (auto refusal = net::bytes_refusal(api.list_bounds, what, bytes_read, response->body.size()))
            return std::unexpected(std::move(*refusal));
        bytes_read += response->body.size();
        auto decoded = read_xero_record<Page>(response->body);
        if (!decoded) return std::unexpected(fmt::format("Failed to parse {} response: {}", what, net::kBodyDecodeError));
        auto& items = (*decoded).*list;
        // Must be taken before the items are moved out. Read afterwards, the size could be 0 and a
        // full page would look like the last one.
        const std::size_t count = items.size();
        if (auto refusal = net::records_refusal(api.list_bounds, what, all.size(), count))
            return std::unexpected(std::move(*refusal));
        if (all.empty()) all = std::move(items);
        else std::move(items.begin(), items.end(), std::back_inserter(all));
        // A page that is not full ends the list. When the list length is an exact multiple of
        // kXeroPageSize, one more request is made and its empty page ends the loop.
        if (count < kXeroPageSize) return all;
    }
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void civil_from_days(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    // Counts from 0000-03-01 instead, so that each counted year starts in March and a leap day
    // falls at its end. Day 0 becomes 719468, which gives era 4 and day-of-era 135080.
    z += 719468;
    // Division rounds toward zero, so negative values are shifted first to round down: -1 lands in
    // era -1, not 0.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // The corrections take out leap days so that dividing by 365 gives 0 to 399. The last term
    // matters only on the era's final day: 146096 would otherwise give year 400. For day 0 the
    // result is 369.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0. Day 0 has doy 306, so mp is 10, which becomes month 1, day 1.
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March-based year before, so the civil year is one higher:
    // 1969 becomes 1970 for day 0.
    y += (m <= 2);
}

// The last day our dates reach: 9999-12-31.
constexpr std::int64_t kLastDay = 2932896;

// The second spelling is tried only when the first key is absent. A first key that holds null or a
// number gives nullopt even if the second holds a string.
std::optional<std::string> text_member(const json& object, const char* upper, const char* lower) {
    if (!object.is_object()) return std::nullopt;
    auto it = object.find(upper);
    if (it == object.end()) it = object.find(lower);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// Counts UTF-8 characters, not bytes, by taking continuation bytes (10xxxxxx) along with their
// lead byte, so the cut does not split a character. For "aéb" and a count of 2 it returns three
// bytes.
std::string first_chars(const std::string& text, std::size_t count) {
    std::size_t i = 0;
    for (std::size_t n = 0; i < text.size() && n < count; ++n) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
    return text.substr(0, i);
}

// Drops the library's own prefix up to the first ": " and works out the position from the byte
// offset instead.
std::string json_parse_error_text(const json::parse_error& e, const std::string& text) {
    std::string message = e.what();
    if (const auto colon = message.find(": "); colon != std::string::npos) message = message.substr(colon + 2);
    const std::size_t at = std::min<std::size_t>(e.byte == 0 ? 0 : e.byte - 1, text.size());
    std::size_t line = 1, line_start = 0;
    for (std::size_t i = 0; i < at; ++i)
        if (text[i] == '\n') line++, line_start = i + 1;
    return fmt::format("{} at line {} column {}", message, line, at - line_start + 1);
}

}  // namespace

// A sleep set on the api replaces the real one; otherwise the calling thread blocks.
void XeroApi::wait(std::chrono::seconds s) const {
    if (sleep) sleep(s);
    else std::this_thread::sleep_for(s);
}

std::chrono::seconds xero_retry_wait(const std::optional<std::string>& header) {
    const auto seconds = header ? net::retry_after_seconds(*header) : std::nullopt;
    if (!seconds) return kDefaultRetryWait;
    // The cap is applied before the cast, so a huge header value cannot turn negative:
    // 3,000,000,000 becomes 1,000,000,000.
    return std::chrono::seconds(static_cast<std::int64_t>(std::min(*seconds, kLongestWaitSeconds)));
}

// Only status 429 is retried. A transport failure, a 401 or any other status outside 200 to 299
// returns at once, so callers see a response only when it succeeded.
std::expected<net::HttpResponse, std::string> xero_api_get(const XeroApi& api, const std::string& url,
                                                           std::string_view access_token, std::string_view tenant_id,
                                                           const net::HeaderList& query) {
    net::HttpOptions options;
    options.total_timeout = kApiTimeout;
    options.same_origin_redirects = true;
    for (int attempt = 1; attempt <= kXeroApiAttempts; ++attempt) {
        // Built afresh for each attempt, with the same token, tenant and query.
        auto request = net::HttpRequest::get(url);
        request.bearer(access_token);
        request.credential_header("xero-tenant-id", std::string(tenant_id));
        request.header("Accept", "application/json");
        request.query(query);
        auto response = api.client().send(request, options);
        if (!response) return std::unexpected("Xero API request failed: " + response.error().message);
        const long status = response->status;
        if (status == 429) {
            // Checked before waiting, so the last attempt fails straight away instead of sleeping
            // for a retry that will not come.
            if (attempt == kXeroApiAttempts)
                return std::unexpected(fmt::format("Xero rate limit exceeded after {} retries", kXeroApiAttempts));
            api.wait(xero_retry_wait(response->header("Retry-After")));
            continue;
        }
        if (status == 401) return std::unexpected(std::string("Xero token expired — please refresh or reconnect"));
        if (status < 200 || status > 299)
            return std::unexpected(fmt::format("Xero API error ({}): {}", net::http_status_text(status), response->body));
        return std::move(*response);
    }
    // Reached only if kXeroApiAttempts is below 1, since the last pass through the loop returns on
    // every path.
    return std::unexpected(fmt::format("Xero rate limit exceeded after {} retries", kXeroApiAttempts));
}

std::expected<std::vector<XeroAccount>, std::string> fetch_xero_accounts(const XeroApi& api, std::string_view token,
                                                                         std::string_view tenant_id) {
    // One request with no page parameter; the answer is taken as the whole list.
    auto response = xero_api_get(api, api.where().accounting() + "/Accounts", token, tenant_id, {});
    if (!response) return std::unexpected(std::move(response.error()));
    auto decoded = read_xero_record<AccountsResponse>(response->body);
    if (!decoded) return std::unexpected(fmt::format("Failed to parse Accounts response: {}", net::kBodyDecodeError));
    return std::move(decoded->accounts);
}

std::expected<std::vector<XeroContact>, std::string> fetch_xero_contacts(const XeroApi& api, std::string_view token,
                                                                         std::string_view tenant_id) {
    // The member pointer tells fetch_pages which vector of the decoded page to collect, and the
    // last argument names the list in its error texts.
    return fetch_pages(api, api.where().accounting() + "/Contacts", token, tenant_id, std::nullopt,
                       &ContactsResponse::contacts, "Contacts");
}

std::expected<std::vector<XeroInvoice>, std::string> fetch_xero_invoices(const XeroApi& api, std::string_view token,
                                                                         std::string_view tenant_id,
                                                                         const std::optional<std::string>& modified_since) {
    return fetch_pages(api, api.where().accounting() + "/Invoices", token, tenant_id, modified_since,
                       &InvoicesResponse::invoices, "Invoices");
}

std::expected<std::vector<XeroPayrollEmployee>, std::string> fetch_xero_payroll_employees(const XeroApi& api,
                                                                                         std::string_view token,
                                                                                         std::string_view tenant_id) {
    return fetch_pages(api, api.where().payroll() + "/Employees", token, tenant_id, std::nullopt,
                       &PayrollEmployeesResponse::employees, "Payroll Employees");
}

std::expected<std::vector<XeroPayRun>, std::string> fetch_xero_pay_runs(const XeroApi& api, std::string_view token,
                                                                        std::string_view tenant_id) {
    return fetch_pages(api, api.where().payroll() + "/PayRuns", token, tenant_id, std::nullopt, &PayRunsResponse::pay_runs,
                       "PayRuns");
}

// Has three outcomes: an error text, an empty optional when the answer lists no employee, or the
// first employee listed.
std::expected<std::optional<XeroPayrollEmployee>, std::string> fetch_xero_payroll_employee(
    const XeroApi& api, std::string_view token, std::string_view tenant_id, std::string_view employee_id) {
    // The id comes from an answer, not from us: encoded, it can only ever name one employee.
    auto response = xero_api_get(api, api.where().payroll() + "/Employees/" + oauth::percent_encode(employee_id),
                                 token, tenant_id, {});
    if (!response) return std::unexpected(std::move(response.error()));
    auto decoded = read_xero_record<PayrollEmployeesResponse>(response->body);
    if (!decoded) return std::unexpected(fmt::format("Failed to parse Payroll Employee detail: {}", net::kBodyDecodeError));
    if (decoded->employees.empty()) return std::optional<XeroPayrollEmployee>{};
    return std::optional<XeroPayrollEmployee>{std::move(decoded->employees.front())};
}

// Maps account id to closing balance. Only a failed request or malformed JSON is an error; an
// answer with no usable rows gives an empty map and log lines, so callers must not read an absent
// account as a zero balance.
std::expected<std::map<std::string, double>, std::string> fetch_xero_bank_summary(const XeroApi& api,
                                                                                  std::string_view token,
                                                                                  std::string_view tenant_id) {
    auto response = xero_api_get(api, api.where().accounting() + "/Reports/BankSummary", token, tenant_id, {});
    if (!response) return std::unexpected(std::move(response.error()));
    const std::string& text = response->body;
    log_line(fmt::format("[BankSummary] Raw response length: {} bytes", text.size()));

    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        return std::unexpected("Failed to parse BankSummary JSON: " + json_parse_error_text(e, text));
    }

    std::map<std::string, double> balances;
    // Points into doc, as do the row pointers below, so doc must stay unchanged until the walk is
    // done.
    const json* report = nullptr;
    if (doc.is_object()) {
        auto reports = doc.find("Reports");
        if (reports != doc.end() && reports->is_array() && !reports->empty()) report = &(*reports)[0];
    }
    if (!report) {
        std::string keys = "None";
        if (doc.is_object()) {
            std::vector<std::string> names;
            // dump quotes and escapes each key, so an object with keys b and a is logged as
            // Some(["a", "b"]). An answer that is not an object is logged as None.
            for (auto it = doc.begin(); it != doc.end(); ++it) names.push_back(json(it.key()).dump());
            std::sort(names.begin(), names.end());
            keys = "Some([" + fmt::format("{}", fmt::join(names, ", ")) + "])";
        }
        log_line("[BankSummary] Warning: No reports in response. Keys: " + keys);
    } else if (report->is_object() && report->contains("Rows") && (*report)["Rows"].is_array()) {
        // On a const json, operator[] must not be given an absent key, so the contains test has to
        // come first.
        const json& rows = (*report)["Rows"];
        log_line(fmt::format("[BankSummary] Report has {} top-level rows", rows.size()));
        for (const json& row : rows) {
            const std::string type = text_member(row, "RowType", "RowType").value_or("");
            // Account rows may stand at the top level or one level down in a Section; both are
            // gathered here so that one loop reads them. Deeper nesting is not followed.
            std::vector<const json*> candidates;
            if (type == "Row") {
                candidates.push_back(&row);
            } else if (type == "Section") {
                auto inner = row.find("Rows");
                if (inner != row.end() && inner->is_array())
                    for (const json& r : *inner) candidates.push_back(&r);
            }
            for (const json* candidate : candidates) {
                // Sections can also hold other row types, such as a SummaryRow with totals, which
                // must not be taken for accounts.
                if (text_member(*candidate, "RowType", "RowType").value_or("") != "Row") continue;
                auto cells = candidate->find("Cells");
                // The closing balance is read from the fifth cell, index 4, so shorter rows are
                // passed over.
                if (cells == candidate->end() || !cells->is_array() || cells->size() < 5) continue;
                const json& first = (*cells)[0];
                std::optional<std::string> account_id;
                if (first.is_object()) {
                    auto attrs = first.find("Attributes");
                    if (attrs != first.end() && attrs->is_array()) {
                        for (const json& attr : *attrs) {
                            const auto id = text_member(attr, "Id", "id");
                            // Three spellings of the id are accepted. The first match that has a
                            // string value wins; a match without one leaves the search running.
                            if (!id || (*id != "account" && *id != "accountID" && *id != "accountId")) continue;
                            if (auto value = text_member(attr, "Value", "value")) {
                                account_id = std::move(value);
                                break;
                            }
                        }
                    }
                }
                // An absent or non-string value counts as "0", so the row still gets an entry.
                const double balance = parse_amount_text(text_member((*cells)[4], "Value", "value").value_or("0"));
                const std::string name = text_member(first, "Value", "value").value_or("?");
                if (!account_id) {
                    log_line(fmt::format("[BankSummary] Row '{}' has no account ID attribute, skipping. Cell[0]: {}",
                                         name, first.dump()));
                    continue;
                }
                log_line(fmt::format("[BankSummary] {} ({}) -> closing balance {:.2f}", name, *account_id, balance));
                // If an account id appears twice, the later row replaces the earlier one; balances
                // are not added up.
                balances[*account_id] = balance;
            }
        }
    }
    if (balances.empty())
        log_line("[BankSummary] Warning: No balances extracted. First 500 chars of response: " + first_chars(text, 500));
    return balances;
}

// Drops currency signs, thousands separators and spaces before reading, so "-$1,234.50" gives
// -1234.5. Text that does not form a number gives 0, which callers cannot tell from a real zero.
double parse_amount_text(std::string_view text) {
    std::string kept;
    for (char c : text)
        if ((c >= '0' && c <= '9') || c == '-' || c == '.') kept.push_back(c);
    std::string_view v = kept;
    bool negative = false;
    // Only one leading minus is taken off. Any other, as in "--5" or "12-3", meets the check below
    // and gives 0.
    if (!v.empty() && v.front() == '-') {
        negative = true;
        v.remove_prefix(1);
    }
    bool digit = false, point = false;
    for (char c : v) {
        if (c == '.') {
            if (point) return 0;
            point = true;
        } else if (c == '-') {
            return 0;
        } else {
            digit = true;
        }
    }
    // Catches empty text, "-" and "."; past this point v is not empty, which the front call below
    // relies on.
    if (!digit) return 0;
    double value = 0;
    // ".5" becomes "0.5". from_chars ignores the locale, so the point is the decimal mark on every
    // machine.
    const std::string normal = (v.front() == '.' ? "0" : "") + std::string(v);
    const auto [end, ec] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    if (ec != std::errc()) return 0;
    (void)end;
    return negative ? -value : value;
}

// Accepts Xero's "/Date(ms+offset)/" form as well as ISO text. "/Date(1704067200000+0000)/" is
// 19723 whole days after 1970-01-01 and gives "2024-01-01".
std::string xero_date_to_ymd(std::string_view text) {
    if (text.size() >= 8 && text.starts_with("/Date(") && text.ends_with(")/")) {
        std::string_view inner = text.substr(6, text.size() - 8);
        // The offset is cut off, not applied, so the result is the UTC day of the timestamp.
        inner = inner.substr(0, inner.find('+'));
        inner = inner.substr(0, inner.find('-'));
        bool ok = !inner.empty();
        std::uint64_t ms = 0;
        for (char c : inner) {
            if (c < '0' || c > '9') { ok = false; break; }
            const auto digit = static_cast<std::uint64_t>(c - '0');
            // Tests before multiplying, so ms stays within INT64_MAX. At 922337203685477580 a
            // further 7 still fits, while an 8 is refused.
            if (ms > (static_cast<std::uint64_t>(INT64_MAX) - digit) / 10) { ok = false; break; }
            ms = ms * 10 + digit;
        }
        if (ok) {
            const auto days = static_cast<std::int64_t>(ms / 86'400'000ULL);
            // Keeps the year to four digits, which the fixed-width date text depends on.
            if (days <= kLastDay) {
                std::int64_t y;
                unsigned m, d;
                civil_from_days(days, y, m, d);
                return fmt::format("{:04}-{:02}-{:02}", y, m, d);
            }
        }
    }
    // ISO text is cut to its date part, so "2024-03-15T00:00:00" gives "2024-03-15". Shorter text
    // is returned as it is, and nothing here checks that the result is a date.
    if (text.size() > 9) return std::string(text.substr(0, 10));
    return std::string(text);
}

}  // namespace vantrel
