/*
 * Parses authentication links into a type and tokens, and separates such links from ordinary
 * command-line arguments. Parsing splits the fragment, or without one the query, into pairs, and
 * falls back to words in the link when no type is given. The argument functions share one scheme
 * test, so they agree on what counts as a link. Scrubbing wipes argv in place, so the arguments
 * must be copied first.
 */
#include "deep_link.hpp"
#include "web_url.hpp"

#include <cstdint>
#include <unordered_map>

namespace vantrel {
namespace {

using PairMap = std::unordered_map<std::string, std::string>;

// Keys stay as written and only values are decoded. A repeated key keeps its last value:
// "type=signup&type=recovery" yields recovery.
PairMap split_pairs(std::string_view text) {
    PairMap pairs;
    std::size_t start = 0;
    for (;;) {
        const std::size_t amp = text.find('&', start);
        const std::string_view item = text.substr(start, amp == std::string_view::npos ? amp : amp - start);
        const std::size_t eq = item.find('=');
        // Items without '=' are dropped, which also covers empty text and a trailing '&'.
        if (eq != std::string_view::npos)
            pairs.insert_or_assign(std::string(item.substr(0, eq)), percent_decode(item.substr(eq + 1), IllFormedUtf8::empty));
        if (amp == std::string_view::npos) break;
        start = amp + 1;
    }
    return pairs;
}

std::optional<std::string> lookup(const PairMap& pairs, const char* key) {
    const auto it = pairs.find(key);
    if (it == pairs.end()) return std::nullopt;
    return it->second;
}

}  // namespace

// Recovery words are tested first, so a link containing both "recovery" and "confirm" is a
// recovery.
std::string classify_auth_link(std::string_view text) {
    auto has = [&](std::string_view word) { return text.find(word) != std::string_view::npos; };
    if (has("reset-password") || has("recovery")) return "recovery";
    if (has("signup") || has("confirm")) return "signup";
    return "unknown";
}

AuthDeepLink parse_auth_deep_link(std::string_view url) {
    AuthDeepLink link;
    link.raw_url = std::string(url);
    const std::size_t hash = url.find('#');
    // Once there is a '#', even with nothing after it, the query is not read for tokens.
    if (hash != std::string_view::npos) {
        const PairMap pairs = split_pairs(url.substr(hash + 1));
        auto type = lookup(pairs, "type");
        link.link_type = type ? std::move(*type) : classify_auth_link(url.substr(0, hash));
        link.access_token = lookup(pairs, "access_token");
        link.refresh_token = lookup(pairs, "refresh_token");
        return link;
    }
    const std::size_t question = url.find('?');
    const PairMap pairs = split_pairs(question == std::string_view::npos ? std::string_view{} : url.substr(question + 1));
    auto type = lookup(pairs, "type");
    link.link_type = type ? std::move(*type) : classify_auth_link(url);
    link.access_token = lookup(pairs, "access_token");
    // "token" is consulted only when "access_token" is absent; an empty access_token still counts
    // as present.
    if (!link.access_token) link.access_token = lookup(pairs, "token");
    link.refresh_token = lookup(pairs, "refresh_token");
    return link;
}

bool is_deep_link_argument(std::string_view argument) {
    constexpr std::string_view scheme = "vantrel";
    // The size test comes first so that the index of the ':' is in range; a bare "vantrel" is no
    // link.
    if (argument.size() <= scheme.size() || argument[scheme.size()] != ':') return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        char c = argument[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != scheme[i]) return false;
    }
    return true;
}

std::vector<std::string> without_deep_links(const std::vector<std::string>& arguments) {
    std::vector<std::string> kept;
    // Index 0 is the program's own path and is kept whatever it looks like.
    for (std::size_t i = 0; i < arguments.size(); ++i)
        if (i == 0 || !is_deep_link_argument(arguments[i])) kept.push_back(arguments[i]);
    return kept;
}

std::vector<std::string> deep_links_in(const std::vector<std::string>& arguments) {
    std::vector<std::string> links;
    for (std::size_t i = 1; i < arguments.size(); ++i)
        if (is_deep_link_argument(arguments[i])) links.push_back(arguments[i]);
    return links;
}

void scrub_deep_link_arguments(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (!argv[i] || !is_deep_link_argument(argv[i])) continue;
        // Each byte is zeroed before the pointer moves on, so the loop ends at the original
        // terminator.
        for (char* p = argv[i]; *p; ++p) *p = '\0';
    }
}

}  // namespace vantrel
