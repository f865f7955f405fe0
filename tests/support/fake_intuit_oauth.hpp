#pragma once
// A fake of Intuit's OAuth 2.0 service on 127.0.0.1, speaking its wire format: the consent page
// (a redirect back with a code, the state and the company's realm id, or with an error when the
// user declines), the token endpoint (authorisation-code and refresh-token grants, the app's
// credentials in a Basic header, form bodies; each grant issues a new pair and a refresh token
// is good once), and the company record that the connection looks up.
//
//   FakeIntuitOAuth intuit;                    // app "test-client" / "test-secret"
//   intuit.consent("code-1", "9130355");
//   ... point the code at intuit.base_url() (consent, token endpoint and API alike) ...
//   intuit.requests_to(FakeIntuitOAuth::kTokenPath)

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "fake_server.hpp"

namespace vantrel::testsupport {

class FakeIntuitOAuth {
public:
    static constexpr const char* kAuthorizePath = "/connect/oauth2";
    static constexpr const char* kTokenPath = "/oauth2/v1/tokens/bearer";
    static constexpr const char* kRedirectUri = "http://localhost:63041/callback";

    explicit FakeIntuitOAuth(std::string client_id = "test-client", std::string client_secret = "test-secret");

    std::string base_url() const { return server_.base_url(); }

    // The consent page's redirect: this code and realm id (and the request's state).
    void consent(const std::string& code, const std::string& realm_id);
    // The user declines: the redirect carries error=access_denied and the state, and no code.
    void refuse_consent();

    // Every grant issues "access-N" and "refresh-N" (N counting from 1) lasting this long.
    void expires_in(long long seconds);
    // The token endpoint's next answers, one per request, before it goes back to granting.
    void token_failures(std::vector<Reply> replies);
    // The refresh token the last grant issued ("" before any).
    std::string current_refresh_token() const;

    // The company record's name (none: a record without CompanyName), or scripted answers.
    void company_name(std::optional<std::string> name);
    void company_replies(std::vector<Reply> replies);

    std::vector<Request> requests_to(const std::string& path) const;
    // Requests whose path starts with "/v3/company/".
    std::vector<Request> company_requests() const;
    // The fields of a form body (or query), decoded.
    static std::map<std::string, std::string> form(const std::string& body);

private:
    Reply authorize(const Request& r);
    Reply token(const Request& r);
    Reply company(const Request& r);

    std::string basic_;  // the expected Authorization header
    mutable std::mutex mutex_;
    std::string code_ = "consent-code";
    std::string realm_id_ = "9130355";
    bool refuse_ = false;
    long long expires_in_ = 3600;
    int issued_ = 0;
    std::string refresh_token_;
    std::vector<std::string> spent_codes_;
    std::vector<Reply> token_failures_;
    std::optional<std::string> company_name_ = "Harbour Cafe Pty Ltd";
    std::vector<Reply> company_replies_;
    FakeServer server_;
};

}  // namespace vantrel::testsupport
