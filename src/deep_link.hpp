#pragma once
// Authentication deep links (vantrel://auth/callback#access_token=...).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Whether a command-line argument is a link of our scheme ("vantrel:", any case).
bool is_deep_link_argument(std::string_view argument);

// The links among the command-line arguments, argv[0] excluded.
std::vector<std::string> deep_links_in(const std::vector<std::string>& arguments);

// The arguments without links (argv[0] is always kept): what a restart runs
// with, so that a sign-in link is not opened a second time.
std::vector<std::string> without_deep_links(const std::vector<std::string>& arguments);

// Overwrites the link arguments in argv's own memory with NUL bytes. A link
// may carry sign-in tokens, and /proc/PID/cmdline shows argv to every local
// user; read the arguments before calling this.
void scrub_deep_link_arguments(int argc, char** argv);

}  // namespace vantrel
