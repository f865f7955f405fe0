#pragma once
// A fake of Xero's login, identity service and APIs on 127.0.0.1, speaking their wire format: the
// consent page (a redirect back with a code and the state), the token
// and revocation endpoints (form bodies), the connections list, and scripted answers for the
// accounting and payroll resources (pages, 401, 429 with Retry-After, 5xx), or a list served page
// by page as the `page` query asks.
//
//   FakeXero xero;
//   xero.tokens("at-1", "rt-1", 1800);
//   xero.tenants(R"([{"tenantId":"t1","tenantName":"Harbour Cafe","id":"org-1"}])");
//   xero.script("/api.xro/2.0/Contacts", {Reply::json(200, page1), Reply::json(200, page2)});
//   ... point the code at xero.base_url() ...
//   xero.requests_to("/connect/token")

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fake_server.hpp"

namespace vantrel::testsupport {

class FakeXero {
public:
    FakeXero();

    std::string base_url() const { return server_.base_url(); }
    int port() const { return server_.port(); }
    FakeServer& server() { return server_; }

    // The consent page: redirects to the request's redirect_uri with this code and its state.
    void consent_code(const std::string& code);
    // The token endpoint answers every grant with these tokens.
    void tokens(const std::string& access, const std::string& refresh, long long expires_in);
    // The token endpoint's next answers, in order (the last one repeats).
    void token_replies(std::vector<Reply> replies);
    // The connections list (a JSON array text).
    void tenants(const std::string& json_array);
    void connections_replies(std::vector<Reply> replies);
    void revocation_replies(std::vector<Reply> replies);
    // Answers of GET `path` in order; the last repeats.
    void script(const std::string& path, std::vector<Reply> replies);

    // Serves `items` (JSON values) under `list_key` 100 a page, as the request's `page` asks
    // (page 1 when absent): {"<list_key>":[...]}. A page past the end holds an empty list.
    void pages(const std::string& path, const std::string& list_key, std::vector<std::string> items);
    // Once the list of `path` has been asked for `page`, that page and every later one answer `failure`.
    void fail_from_page(const std::string& path, int page, Reply failure);

    std::vector<Request> requests_to(const std::string& path) const;
    // The decoded query value `name` of every request to `path`, in order ("" when absent).
    std::vector<std::string> query_values(const std::string& path, const std::string& name) const;
    // The fields of a form body, decoded.
    static std::map<std::string, std::string> form(const std::string& body);

private:
    struct Script {
        std::vector<Reply> replies;
        std::size_t next = 0;
    };
    struct Pages {
        std::string list_key;
        std::shared_ptr<const std::vector<std::string>> items;
        int fail_from = 0;  // 0: no page fails
        Reply failure;
    };
    Reply page_reply(const std::string& path, const Request& request);
    void route(const std::string& method, const std::string& path);
    Reply next_reply(const std::string& path);

    std::shared_ptr<std::mutex> mutex_ = std::make_shared<std::mutex>();
    std::string consent_code_ = "consent-code";
    std::map<std::string, Script> scripts_;
    std::map<std::string, Pages> pages_;
    FakeServer server_;
};

}  // namespace vantrel::testsupport
