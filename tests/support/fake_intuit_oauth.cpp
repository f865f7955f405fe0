#include "fake_intuit_oauth.hpp"

#include <algorithm>
#include <cctype>

namespace vantrel::testsupport {

namespace {

std::string base64(const std::string& in) {
    static constexpr char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8) |
                           static_cast<unsigned char>(in[i + 2]);
        for (int shift : {18, 12, 6, 0}) out.push_back(table[(v >> shift) & 63]);
    }
    if (i < in.size()) {
        unsigned v = static_cast<unsigned char>(in[i]) << 16;
        if (i + 1 < in.size()) v |= static_cast<unsigned char>(in[i + 1]) << 8;
        out.push_back(table[(v >> 18) & 63]);
        out.push_back(table[(v >> 12) & 63]);
        out.push_back(i + 1 < in.size() ? table[(v >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

std::string encode(const std::string& s) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') out.push_back(static_cast<char>(c));
        else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return out;
}

Reply oauth_error(int status, const std::string& error) {
    return Reply::json(status, R"({"error":")" + error + R"("})");
}

}  // namespace

FakeIntuitOAuth::FakeIntuitOAuth(std::string client_id, std::string client_secret)
    : basic_("Basic " + base64(client_id + ":" + client_secret)),
      server_([this](const Request& r) { return company(r); }) {
    server_.on("GET", kAuthorizePath, [this](const Request& r) { return authorize(r); });
    server_.on("POST", kTokenPath, [this](const Request& r) { return token(r); });
}

void FakeIntuitOAuth::consent(const std::string& code, const std::string& realm_id) {
    std::lock_guard lock(mutex_);
    code_ = code;
    realm_id_ = realm_id;
    refuse_ = false;
}

void FakeIntuitOAuth::refuse_consent() {
    std::lock_guard lock(mutex_);
    refuse_ = true;
}

void FakeIntuitOAuth::expires_in(long long seconds) {
    std::lock_guard lock(mutex_);
    expires_in_ = seconds;
}

void FakeIntuitOAuth::token_failures(std::vector<Reply> replies) {
    std::lock_guard lock(mutex_);
    token_failures_ = std::move(replies);
}

std::string FakeIntuitOAuth::current_refresh_token() const {
    std::lock_guard lock(mutex_);
    return refresh_token_;
}

void FakeIntuitOAuth::company_name(std::optional<std::string> name) {
    std::lock_guard lock(mutex_);
    company_name_ = std::move(name);
    company_replies_.clear();
}

void FakeIntuitOAuth::company_replies(std::vector<Reply> replies) {
    std::lock_guard lock(mutex_);
    company_replies_ = std::move(replies);
}

Reply FakeIntuitOAuth::authorize(const Request& r) {
    auto query = form(r.query);
    if (query["response_type"] != "code" || query["scope"] != "com.intuit.quickbooks.accounting" ||
        query["redirect_uri"] != kRedirectUri || query["client_id"].empty() || query["state"].empty())
        return Reply::text(400, "invalid_request");
    std::lock_guard lock(mutex_);
    if (refuse_) return Reply::redirect(302, query["redirect_uri"] + "?error=access_denied&state=" + encode(query["state"]));
    return Reply::redirect(302, query["redirect_uri"] + "?code=" + encode(code_) + "&state=" + encode(query["state"]) +
                                    "&realmId=" + encode(realm_id_));
}

Reply FakeIntuitOAuth::token(const Request& r) {
    std::lock_guard lock(mutex_);
    if (!token_failures_.empty()) {
        Reply reply = std::move(token_failures_.front());
        token_failures_.erase(token_failures_.begin());
        return reply;
    }
    if (r.header("Authorization") != basic_) return oauth_error(401, "invalid_client");
    if (r.header("Content-Type") != "application/x-www-form-urlencoded") return oauth_error(400, "invalid_request");
    auto fields = form(r.body);
    if (fields["grant_type"] == "authorization_code") {
        if (fields.size() != 3 || fields["redirect_uri"] != kRedirectUri) return oauth_error(400, "invalid_request");
        if (fields["code"] != code_ || std::ranges::find(spent_codes_, fields["code"]) != spent_codes_.end())
            return oauth_error(400, "invalid_grant");
        spent_codes_.push_back(fields["code"]);
    } else if (fields["grant_type"] == "refresh_token") {
        if (fields.size() != 2) return oauth_error(400, "invalid_request");
        // Intuit rotates refresh tokens: only the newest one is good.
        if (refresh_token_.empty() || fields["refresh_token"] != refresh_token_) return oauth_error(400, "invalid_grant");
    } else {
        return oauth_error(400, "unsupported_grant_type");
    }
    ++issued_;
    const std::string n = std::to_string(issued_);
    refresh_token_ = "refresh-" + n;
    return Reply::json(200, R"({"token_type":"bearer","expires_in":)" + std::to_string(expires_in_) +
                                R"(,"refresh_token":")" + refresh_token_ + R"(","x_refresh_token_expires_in":8726400,)"
                                R"("access_token":"access-)" + n + R"("})");
}

Reply FakeIntuitOAuth::company(const Request& r) {
    if (!r.path.starts_with("/v3/company/") || r.method != "GET") return Reply::text(404, "no route");
    std::lock_guard lock(mutex_);
    if (!company_replies_.empty()) {
        Reply reply = company_replies_.front();
        if (company_replies_.size() > 1) company_replies_.erase(company_replies_.begin());
        return reply;
    }
    if (!r.header("Authorization").starts_with("Bearer access-")) return Reply::text(401, "AuthenticationFailed");
    const std::string name = company_name_ ? R"("CompanyName":")" + *company_name_ + R"(",)" : "";
    return Reply::json(200, R"({"QueryResponse":{"CompanyInfo":[{)" + name +
                                R"("LegalName":"Legal Name Pty Ltd","Id":"1"}],"startPosition":1,"maxResults":1},)"
                                R"("time":"2025-03-01T12:00:00.000-07:00"})");
}

std::vector<Request> FakeIntuitOAuth::requests_to(const std::string& path) const {
    std::vector<Request> out;
    for (auto& r : server_.requests())
        if (r.path == path) out.push_back(r);
    return out;
}

std::vector<Request> FakeIntuitOAuth::company_requests() const {
    std::vector<Request> out;
    for (auto& r : server_.requests())
        if (r.path.starts_with("/v3/company/")) out.push_back(r);
    return out;
}

std::map<std::string, std::string> FakeIntuitOAuth::form(const std::string& body) {
    return parse_form(body);
}

}  // namespace vantrel::testsupport
