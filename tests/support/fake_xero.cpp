/*
 * Serves scripted HTTP answers: each setter stores replies under a path and registers a handler,
 * which looks the path up again when a request arrives. Scripted paths step through a list of
 * replies, while paged paths cut a slice out of one list by page number. One mutex guards the
 * scripts, the pages and the consent code between setters and handlers.
 */
#include "fake_xero.hpp"

#include <cstdlib>

namespace vantrel::testsupport {

namespace {

constexpr std::size_t kPageSize = 100;

}  // namespace

// Installs working defaults, so a test sets only what should differ; calling the same setter later
// replaces the whole list of replies.
FakeXero::FakeXero() {
    tokens("access-1", "refresh-1", 1800);
    tenants(R"([{"tenantId":"tenant-1","tenantName":"Harbour Cafe","id":"org-1"}])");
    revocation_replies({Reply::text(200, "")});
    server_.on("GET", "/identity/connect/authorize", [this](const Request& r) {
        auto query = form(r.query);
        std::string code;
        {
            std::lock_guard lock(*mutex_);
            code = consent_code_;
        }
        // Insists on PKCE: an S256 challenge is a 32-byte SHA-256 digest in unpadded base64url,
        // which takes exactly 43 characters.
        if (query["response_type"] != "code" || query["code_challenge_method"] != "S256" ||
            query["code_challenge"].size() != 43)
            return Reply::text(400, "invalid_request");
        return Reply::redirect(302, query["redirect_uri"] + "?code=" + code + "&scope=openid&state=" + query["state"]);
    });
}

void FakeXero::consent_code(const std::string& code) {
    std::lock_guard lock(*mutex_);
    consent_code_ = code;
}

void FakeXero::route(const std::string& method, const std::string& path) {
    server_.on(method, path, [this, path](const Request&) { return next_reply(path); });
}

Reply FakeXero::next_reply(const std::string& path) {
    std::lock_guard lock(*mutex_);
    auto& s = scripts_[path];
    if (s.replies.empty()) return Reply::text(404, "no route");
    // The index stops at the last reply while next keeps counting, so two replies are served as 0,
    // 1, 1. The empty check comes first because size() - 1 would wrap around.
    const std::size_t i = std::min(s.next, s.replies.size() - 1);
    ++s.next;
    return s.replies[i];
}

void FakeXero::tokens(const std::string& access, const std::string& refresh, long long expires_in) {
    // Both tokens enter the JSON unescaped, so they must hold no quotes or backslashes.
    token_replies({Reply::json(200, R"({"id_token":"ignored","access_token":")" + access +
                                        R"(","expires_in":)" + std::to_string(expires_in) +
                                        R"(,"token_type":"Bearer","refresh_token":")" + refresh +
                                        R"(","scope":"offline_access"})")});
}

void FakeXero::token_replies(std::vector<Reply> replies) {
    {
        std::lock_guard lock(*mutex_);
        // Stored before the route is registered, so the handler finds its replies from the first
        // request; the 0 starts the list over.
        scripts_["/connect/token"] = {std::move(replies), 0};
    }
    route("POST", "/connect/token");
}

void FakeXero::tenants(const std::string& json_array) { connections_replies({Reply::json(200, json_array)}); }

void FakeXero::connections_replies(std::vector<Reply> replies) {
    {
        std::lock_guard lock(*mutex_);
        scripts_["/connections"] = {std::move(replies), 0};
    }
    route("GET", "/connections");
}

void FakeXero::revocation_replies(std::vector<Reply> replies) {
    {
        std::lock_guard lock(*mutex_);
        scripts_["/connect/revocation"] = {std::move(replies), 0};
    }
    route("POST", "/connect/revocation");
}

void FakeXero::script(const std::string& path, std::vector<Reply> replies) {
    {
        std::lock_guard lock(*mutex_);
        scripts_[path] = {std::move(replies), 0};
    }
    route("GET", path);
}

void FakeXero::pages(const std::string& path, const std::string& list_key, std::vector<std::string> items) {
    {
        std::lock_guard lock(*mutex_);
        // This also clears fail_from, so fail_from_page must be called after pages for the same
        // path.
        pages_[path] = {list_key, std::make_shared<const std::vector<std::string>>(std::move(items)), 0, {}};
    }
    server_.on("GET", path, [this, path](const Request& r) { return page_reply(path, r); });
}

void FakeXero::fail_from_page(const std::string& path, int page, Reply failure) {
    std::lock_guard lock(*mutex_);
    auto& p = pages_[path];
    p.fail_from = page;
    p.failure = std::move(failure);
}

Reply FakeXero::page_reply(const std::string& path, const Request& request) {
    Pages p;
    {
        std::lock_guard lock(*mutex_);
        // Copies the entry so the body is built outside the lock; the shared pointer keeps the
        // items themselves from being copied.
        p = pages_[path];
    }
    const std::string asked = form(request.query)["page"];
    // Text that is not a number becomes 0 and is refused below, as are negatives, which would wrap
    // in the unsigned offset.
    const long page = asked.empty() ? 1 : std::atol(asked.c_str());
    if (page < 1) return Reply::text(400, "bad page");
    if (p.fail_from > 0 && page >= p.fail_from) return p.failure;
    // With 250 items, page 3 starts at 200 and holds 50; page 4 starts at 300 and comes out empty.
    const std::size_t first = static_cast<std::size_t>(page - 1) * kPageSize;
    std::string body = "{\"" + p.list_key + "\":[";
    const std::size_t total = p.items ? p.items->size() : 0;
    for (std::size_t i = first; i < total && i < first + kPageSize; ++i) {
        if (i > first) body += ',';
        body += (*p.items)[i];
    }
    body += "]}";
    return Reply::json(200, std::move(body));
}

std::vector<std::string> FakeXero::query_values(const std::string& path, const std::string& name) const {
    std::vector<std::string> out;
    for (auto& r : requests_to(path)) out.push_back(form(r.query)[name]);
    return out;
}

std::vector<Request> FakeXero::requests_to(const std::string& path) const {
    std::vector<Request> out;
    for (auto& r : server_.requests())
        if (r.path == path) out.push_back(r);
    return out;
}

std::map<std::string, std::string> FakeXero::form(const std::string& body) {
    return parse_form(body);
}

}  // namespace vantrel::testsupport
