#include "fake_quickbooks.hpp"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <string_view>

#include "fake_xero.hpp"

namespace vantrel::testsupport {

namespace {

using nlohmann::json;

constexpr std::string_view kTime = R"("time":"2026-12-17T09:00:00.000-08:00")";
constexpr std::uint64_t kLargestPage = 1000;

Reply fault(int status, std::string_view type, std::string_view message, std::string_view detail,
            std::string_view code) {
    const json body = {{"Fault", {{"Error", json::array({{{"Message", message}, {"Detail", detail}, {"code", code}}})},
                                  {"type", type}}}};
    std::string text = body.dump();
    text.insert(text.size() - 1, std::string(",") + std::string(kTime));
    return Reply::json(status, std::move(text));
}

bool same_word(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Words of a query; a quoted value ('Bank') is one word, quotes kept.
std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') { ++i; continue; }
        std::size_t end = i;
        if (text[i] == '\'') {
            end = text.find('\'', i + 1);
            end = end == std::string_view::npos ? text.size() : end + 1;
        } else {
            while (end < text.size() && text[end] != ' ') ++end;
        }
        out.emplace_back(text.substr(i, end - i));
        i = end;
    }
    return out;
}

struct Condition {
    std::string field;
    json value;
};

struct Query {
    std::string entity;
    std::vector<Condition> where;
    std::uint64_t start = 1;
    std::uint64_t max = kLargestPage;
};

std::optional<std::uint64_t> number(const std::string& word) {
    if (word.empty() || !std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoull(word);
}

std::optional<Query> parse(std::string_view text) {
    const auto w = words(text);
    if (w.size() < 4 || !same_word(w[0], "SELECT") || w[1] != "*" || !same_word(w[2], "FROM")) return std::nullopt;
    Query q;
    q.entity = w[3];
    std::size_t i = 4;
    if (i < w.size() && same_word(w[i], "WHERE")) {
        ++i;
        while (true) {
            if (i + 2 >= w.size() || w[i + 1] != "=") return std::nullopt;
            const std::string& v = w[i + 2];
            json value;
            if (v.size() >= 2 && v.front() == '\'' && v.back() == '\'') value = v.substr(1, v.size() - 2);
            else if (same_word(v, "true") || same_word(v, "false")) value = same_word(v, "true");
            else return std::nullopt;
            q.where.push_back({w[i], value});
            i += 3;
            if (i < w.size() && same_word(w[i], "AND")) { ++i; continue; }
            break;
        }
    }
    for (; i + 1 < w.size(); i += 2) {
        const auto n = number(w[i + 1]);
        if (!n) return std::nullopt;
        if (same_word(w[i], "STARTPOSITION")) q.start = std::max<std::uint64_t>(*n, 1);
        else if (same_word(w[i], "MAXRESULTS")) q.max = std::min(*n, kLargestPage);
        else return std::nullopt;
    }
    if (i != w.size()) return std::nullopt;
    return q;
}

bool matches(const json& record, const std::vector<Condition>& where) {
    return std::all_of(where.begin(), where.end(), [&](const Condition& c) {
        const auto it = record.find(c.field);
        return it != record.end() && *it == c.value;
    });
}

}  // namespace

FakeQuickBooks::FakeQuickBooks() : server_([this](const Request& r) { return answer(r); }) {
    records("CompanyInfo", {R"({"CompanyName":"Harbour Cafe Pty Ltd","LegalName":"Harbour Cafe Pty Ltd",)"
                            R"("Country":"AU","Id":"1","FiscalYearStartMonth":"July","domain":"QBO"})"});
}

void FakeQuickBooks::realm(const std::string& id) {
    std::lock_guard lock(mutex_);
    realm_ = id;
}

void FakeQuickBooks::access_token(const std::string& token) {
    std::lock_guard lock(mutex_);
    token_ = token;
}

void FakeQuickBooks::records(const std::string& entity, std::vector<std::string> objects) {
    std::lock_guard lock(mutex_);
    records_[entity] = std::move(objects);
}

std::vector<std::string> FakeQuickBooks::numbered(const std::string& entity, std::size_t count) {
    std::vector<std::string> out;
    out.reserve(count);
    for (std::size_t i = 1; i <= count; ++i)
        out.push_back(json{{"Id", std::to_string(i)},
                           {"DisplayName", entity + " " + std::to_string(i)},
                           {"Active", true},
                           {"MetaData", {{"CreateTime", "2026-01-05T10:00:00-08:00"}}},
                           {"SyncToken", "0"}}
                          .dump());
    return out;
}

void FakeQuickBooks::script(std::vector<Reply> replies) {
    std::lock_guard lock(mutex_);
    script_ = std::move(replies);
    scripted_ = 0;
}

void FakeQuickBooks::fail_page(std::uint64_t start, Reply reply) {
    std::lock_guard lock(mutex_);
    page_failures_.insert_or_assign(start, std::move(reply));
}

std::vector<Request> FakeQuickBooks::queries() const {
    std::vector<Request> out;
    for (auto& r : server_.requests())
        if (r.path.ends_with("/query")) out.push_back(r);
    return out;
}

std::vector<std::string> FakeQuickBooks::query_texts() const {
    std::vector<std::string> out;
    for (auto& r : queries()) out.push_back(FakeXero::form(r.query)["query"]);
    return out;
}

Reply FakeQuickBooks::answer(const Request& request) {
    std::lock_guard lock(mutex_);
    const std::string prefix = "/v3/company/";
    if (request.method != "GET" || !request.path.starts_with(prefix) || !request.path.ends_with("/query"))
        return Reply::text(404, "no route");
    if (scripted_ < script_.size()) return script_[scripted_++];

    if (request.header("Authorization") != "Bearer " + token_)
        return fault(401, "AUTHENTICATION", "message=AuthenticationFailed; errorCode=003200; statusCode=401", "",
                     "3200");
    const std::string realm = request.path.substr(prefix.size(), request.path.size() - prefix.size() - 6);
    if (realm != realm_)
        return fault(403, "AUTHORIZATION", "message=ApplicationAuthorizationFailed; errorCode=003100; statusCode=403",
                     "", "3100");
    const std::string text = FakeXero::form(request.query)["query"];
    const auto query = parse(text);
    if (!query || !records_.contains(query->entity))
        return fault(400, "ValidationFault", "Error parsing query", "QueryParserError: Encountered \"" + text + "\"",
                     "4000");
    if (auto failure = page_failures_.find(query->start); failure != page_failures_.end()) return failure->second;

    // The service answers XML unless the client asks for JSON.
    if (request.header("Accept") != "application/json") {
        Reply xml = Reply::text(200, R"(<?xml version="1.0" encoding="UTF-8"?><IntuitResponse><QueryResponse/></IntuitResponse>)");
        xml.headers = {{"Content-Type", "application/xml"}};
        return xml;
    }

    std::vector<const std::string*> selected;
    std::uint64_t position = 0;
    for (const auto& object : records_[query->entity]) {
        if (!query->where.empty() && !matches(json::parse(object), query->where)) continue;
        if (++position >= query->start && selected.size() < query->max) selected.push_back(&object);
    }
    std::string body = R"({"QueryResponse":{)";
    if (!selected.empty()) {
        body += "\"" + query->entity + "\":[";
        for (std::size_t i = 0; i < selected.size(); ++i) body += (i ? "," : "") + *selected[i];
        body += "],\"startPosition\":" + std::to_string(query->start) +
                ",\"maxResults\":" + std::to_string(selected.size());
    }
    body += "}," + std::string(kTime) + "}";
    return Reply::json(200, std::move(body));
}

}  // namespace vantrel::testsupport
