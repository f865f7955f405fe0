#pragma once
// Authentication deep links (vantrel://auth/callback#access_token=...).

#include <optional>
#include <string>
#include <string_view>

#include "ipc/record.hpp"

namespace vantrel {

struct AuthDeepLink {
    std::string link_type;
    std::optional<std::string> access_token;
    std::optional<std::string> refresh_token;
    std::string raw_url;
};
VANTREL_RECORD(AuthDeepLink, VANTREL_FIELD(link_type), VANTREL_FIELD(access_token), VANTREL_FIELD(refresh_token),
               VANTREL_FIELD(raw_url));

// "recovery", "signup" or "unknown" by case-sensitive substring tests.
std::string classify_auth_link(std::string_view text);

// Splits a link into its type and tokens. Pure text work; never fails.
AuthDeepLink parse_auth_deep_link(std::string_view url);

}  // namespace vantrel
