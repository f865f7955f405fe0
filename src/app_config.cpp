#include "app_config.hpp"

#include <algorithm>
#include <optional>
#include <utility>

namespace vantrel::config {

namespace {

bool is_host_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// "https://host[:port]" with a plain host name or IPv4 address, or nothing: whatever else the
// text holds (a path, a wildcard, a blank, a ';') could widen the policy or break it.
std::optional<std::pair<std::string_view, std::string_view>> plain_origin(std::string_view origin) {
    std::string_view scheme;
    for (std::string_view s : {"https", "http"})
        if (origin.starts_with(s) && origin.substr(s.size()).starts_with("://")) {
            scheme = s;
            break;
        }
    if (scheme.empty()) return std::nullopt;
    const std::string_view authority = origin.substr(scheme.size() + 3);
    const auto colon = authority.find(':');
    const std::string_view host = authority.substr(0, colon);
    if (host.empty() || host.size() > 253 || host.front() == '.' || host.front() == '-' ||
        !std::ranges::all_of(host, is_host_char))
        return std::nullopt;
    if (colon != std::string_view::npos) {
        const std::string_view port = authority.substr(colon + 1);
        if (port.empty() || port.size() > 5 || !std::ranges::all_of(port, [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
    }
    return std::pair{scheme, authority};
}

}  // namespace

std::string content_security_policy_for(std::string_view sign_in_origin) {
    std::string connect =
        "connect-src 'self' https://api.anthropic.com https://api.openai.com https://api.xero.com "
        "https://identity.xero.com https://*.supabase.co https://*.supabase.in wss://*.supabase.co ";
    // A project on its own domain (or one hosted by its owner) answers there, and its live updates
    // come over the same host's web socket.
    if (const auto origin = plain_origin(sign_in_origin)) {
        const auto& [scheme, authority] = *origin;
        connect += std::string(scheme) + "://" + std::string(authority) + " ";
        connect += (scheme == "https" ? "wss://" : "ws://") + std::string(authority) + " ";
    }
    connect += "http://localhost:11434";
#ifdef VANTREL_TEST_ORIGINS
    // Browser-test builds talk to fake services on the loopback interface.
    connect += " http://127.0.0.1:* ws://127.0.0.1:*";
#endif
    return "default-src 'self'; script-src 'self' 'unsafe-inline'; style-src 'self' 'unsafe-inline'; " + connect +
           "; img-src 'self' data: blob:; font-src 'self' data:";
}

std::string content_security_policy() { return content_security_policy_for(page_sign_in_origin()); }

bool web_automation_allowed() {
#ifdef VANTREL_TEST_ORIGINS
    return true;
#else
    return false;
#endif
}

}  // namespace vantrel::config
