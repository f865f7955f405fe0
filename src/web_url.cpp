#include "web_url.hpp"

#include <charconv>
#include <cstdint>
#include <vector>

#include "hex.hpp"
#include "utf8.hpp"

namespace vantrel {
namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

int default_port(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    if (scheme == "ftp") return 21;
    return -1;
}

bool is_special(std::string_view scheme) { return default_port(scheme) >= 0 || scheme == "file"; }

enum class Set { C0, Fragment, Query, SpecialQuery, Path, Userinfo };

bool in_set(unsigned char c, Set set) {
    if (c < 0x20 || c > 0x7E) return true;
    switch (set) {
        case Set::C0: return false;
        case Set::Fragment: return c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
        case Set::Query: return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
        case Set::SpecialQuery: return in_set(c, Set::Query) || c == '\'';
        case Set::Path: return in_set(c, Set::Query) || c == '?' || c == '`' || c == '{' || c == '}';
        case Set::Userinfo:
            return in_set(c, Set::Path) || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' ||
                   (c >= '[' && c <= '^') || c == '|';
    }
    return false;
}

void append_escape(std::string& out, unsigned char c) {
    static constexpr char hex[] = "0123456789ABCDEF";
    out += '%';
    out += hex[c >> 4];
    out += hex[c & 15];
}

void append_encoded(std::string& out, std::string_view text, Set set) {
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (in_set(c, set)) append_escape(out, c);
        else out += ch;
    }
}

bool forbidden_host_char(unsigned char c) {
    switch (c) {
        case 0: case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':': case '<': case '>':
        case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
            return true;
        default:
            return false;
    }
}

bool forbidden_domain_char(unsigned char c) {
    return forbidden_host_char(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

// IPv6 literal between the brackets: hex pieces, at most one "::", an
// optional trailing dotted IPv4 part.
bool valid_ipv6(std::string_view s) {
    if (s.empty()) return false;
    int pieces = 0;
    bool compressed = false;
    std::size_t i = 0;
    if (s.starts_with("::")) {
        compressed = true;
        i = 2;
    } else if (s[0] == ':') {
        return false;
    }
    while (i < s.size()) {
        std::size_t len = 0;
        while (i + len < s.size() && is_hex(s[i + len])) ++len;
        if (i + len < s.size() && s[i + len] == '.') {
            // Embedded IPv4: four decimal parts, each at most 255.
            int parts = 0;
            std::string_view rest = s.substr(i);
            while (true) {
                std::size_t d = 0;
                while (d < rest.size() && is_digit(rest[d])) ++d;
                if (d == 0 || (d > 1 && rest[0] == '0')) return false;
                int value = 0;
                std::from_chars(rest.data(), rest.data() + d, value);
                if (d > 3 || value > 255) return false;
                ++parts;
                rest.remove_prefix(d);
                if (rest.empty()) break;
                if (rest[0] != '.' || parts == 4) return false;
                rest.remove_prefix(1);
            }
            if (parts != 4) return false;
            pieces += 2;
            i = s.size();
            break;
        }
        if (len == 0 || len > 4) return false;
        ++pieces;
        i += len;
        if (i == s.size()) break;
        if (s[i] != ':') return false;
        ++i;
        if (i < s.size() && s[i] == ':') {
            if (compressed) return false;
            compressed = true;
            ++i;
        } else if (i == s.size()) {
            return false;
        }
    }
    return compressed ? pieces <= 7 : pieces == 8;
}

// A number in the IPv4 sense: decimal, 0x hex or 0 octal.
std::optional<std::uint64_t> ipv4_number(std::string_view s) {
    int base = 10;
    if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
        if (s.empty()) return 0;
    } else if (s.size() >= 2 && s[0] == '0') {
        base = 8;
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
    if (ec == std::errc::result_out_of_range) return UINT64_MAX;
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

std::optional<std::string> parse_special_host(std::string_view raw) {
    if (raw.starts_with('[')) {
        if (!raw.ends_with(']') || !valid_ipv6(raw.substr(1, raw.size() - 2))) return std::nullopt;
        std::string out(raw);
        for (auto& c : out) c = lower(c);
        return out;
    }
    std::string host = percent_decode(raw, IllFormedUtf8::keep);
    for (auto& c : host) c = lower(c);
    if (host.empty()) return std::nullopt;
    for (char c : host)
        if (forbidden_domain_char(static_cast<unsigned char>(c))) return std::nullopt;
    // A host whose last label is a number is an IPv4 address, and must be a valid one.
    std::vector<std::string_view> labels;
    std::string_view rest = host;
    while (true) {
        const auto dot = rest.find('.');
        labels.push_back(rest.substr(0, dot));
        if (dot == std::string_view::npos) break;
        rest.remove_prefix(dot + 1);
    }
    if (labels.size() > 1 && labels.back().empty()) labels.pop_back();
    const auto last = labels.back();
    const bool numeric_last = !last.empty() && (ipv4_number(last).has_value() ||
                                                (last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X')));
    if (!numeric_last) return host;
    if (labels.size() > 4) return std::nullopt;
    std::uint64_t address = 0;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const auto n = ipv4_number(labels[i]);
        if (!n) return std::nullopt;
        if (i + 1 < labels.size()) {
            if (*n > 255) return std::nullopt;
            address = address * 256 + *n;
        } else {
            const std::uint64_t room = std::uint64_t{1} << (8 * (5 - labels.size()));
            if (*n >= room) return std::nullopt;
            address = address * room + *n;
        }
    }
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 255) + "." +
           std::to_string((address >> 8) & 255) + "." + std::to_string(address & 255);
}

std::optional<std::string> parse_opaque_host(std::string_view raw) {
    if (raw.starts_with('[')) {
        if (!raw.ends_with(']') || !valid_ipv6(raw.substr(1, raw.size() - 2))) return std::nullopt;
        return std::string(raw);
    }
    for (char c : raw)
        if (forbidden_host_char(static_cast<unsigned char>(c))) return std::nullopt;
    std::string out;
    append_encoded(out, raw, Set::C0);
    return out;
}

// Path segments with "." and ".." resolved.
std::string normalize_path(std::string_view path, bool special) {
    std::vector<std::string> segments;
    std::string_view rest = path;
    if (rest.starts_with('/')) rest.remove_prefix(1);
    while (true) {
        const auto slash = rest.find('/');
        const std::string_view raw = rest.substr(0, slash);
        std::string seg(raw);
        std::string low;
        for (char c : seg) low += lower(c);
        const bool last = slash == std::string_view::npos;
        if (low == ".." || low == ".%2e" || low == "%2e." || low == "%2e%2e") {
            if (!segments.empty()) segments.pop_back();
            if (last) segments.emplace_back();
        } else if (low == "." || low == "%2e") {
            if (last) segments.emplace_back();
        } else {
            std::string encoded;
            append_encoded(encoded, seg, Set::Path);
            segments.push_back(std::move(encoded));
        }
        if (last) break;
        rest.remove_prefix(slash + 1);
    }
    std::string out;
    for (const auto& s : segments) out += "/" + s;
    if (out.empty() && special) out = "/";
    return out;
}

}  // namespace

std::string percent_decode(std::string_view text, IllFormedUtf8 ill_formed) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int hi = hex_value(text[i + 1]);
            const int lo = hex_value(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    if (ill_formed == IllFormedUtf8::keep || is_valid_utf8(out)) return out;
    if (ill_formed == IllFormedUtf8::empty) return {};
    std::string replaced;
    append_utf8_replacing_ill_formed(replaced, out);
    return replaced;
}

std::string percent_encode(std::string_view text, PercentEncodeSet set) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const bool kept = is_alpha(ch) || is_digit(ch) || c == '-' || c == '.' || c == '_' ||
                          (set == PercentEncodeSet::component ? c == '~' : c == '*');
        if (kept) out += ch;
        else if (set == PercentEncodeSet::form && c == ' ') out += '+';
        else append_escape(out, c);
    }
    return out;
}

std::optional<std::string> parse_absolute_url(std::string_view text) {
    // Leading and trailing C0 controls and spaces go; tabs and newlines
    // anywhere are removed.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) text.remove_suffix(1);
    std::string input;
    for (char c : text)
        if (c != '\t' && c != '\n' && c != '\r') input += c;

    if (input.empty() || !is_alpha(input[0])) return std::nullopt;
    std::size_t colon = 1;
    while (colon < input.size() && (is_alpha(input[colon]) || is_digit(input[colon]) || input[colon] == '+' ||
                                    input[colon] == '-' || input[colon] == '.'))
        ++colon;
    if (colon >= input.size() || input[colon] != ':') return std::nullopt;
    std::string scheme;
    for (std::size_t i = 0; i < colon; ++i) scheme += lower(input[i]);
    const bool special = is_special(scheme);
    std::string rest = input.substr(colon + 1);
    if (special)
        for (auto& c : rest)
            if (c == '\\') c = '/';

    // Fragment and query split off first.
    std::optional<std::string> fragment, query;
    if (const auto hash = rest.find('#'); hash != std::string::npos) {
        fragment = rest.substr(hash + 1);
        rest.resize(hash);
    }
    if (const auto q = rest.find('?'); q != std::string::npos) {
        query = rest.substr(q + 1);
        rest.resize(q);
    }

    std::string out = scheme + ":";
    const bool has_authority = special ? scheme != "file" || rest.starts_with("//") : rest.starts_with("//");
    if (has_authority) {
        std::size_t start = 0;
        if (scheme == "file") {
            // The host sits between exactly two slashes and the next one: in
            // "file:///etc/passwd" it is empty and the third slash starts the path.
            start = 2;
        } else if (special) {
            while (start < rest.size() && rest[start] == '/') ++start;
        } else {
            start = 2;
        }
        const auto end = rest.find('/', start);
        std::string_view authority = std::string_view(rest).substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string path = end == std::string::npos ? std::string() : rest.substr(end);
        std::string userinfo;
        if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
            const auto credentials = authority.substr(0, at);
            const auto colon_at = credentials.find(':');
            append_encoded(userinfo, credentials.substr(0, colon_at), Set::Userinfo);
            if (colon_at != std::string_view::npos && colon_at + 1 < credentials.size()) {
                userinfo += ':';
                append_encoded(userinfo, credentials.substr(colon_at + 1), Set::Userinfo);
            }
            authority.remove_prefix(at + 1);
            if (authority.empty()) return std::nullopt;
        }
        std::string_view host_text = authority;
        std::string port;
        const auto bracket = authority.rfind(']');
        const auto port_colon = authority.rfind(':');
        if (port_colon != std::string_view::npos && (bracket == std::string_view::npos || port_colon > bracket)) {
            host_text = authority.substr(0, port_colon);
            const auto digits = authority.substr(port_colon + 1);
            for (char c : digits)
                if (!is_digit(c)) return std::nullopt;
            if (!digits.empty()) {
                unsigned long value = 0;
                const auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
                if (ec != std::errc() || value > 65535) return std::nullopt;
                if (static_cast<int>(value) != default_port(scheme)) port = std::to_string(value);
            }
        }
        std::optional<std::string> host;
        if (scheme == "file") {
            host = host_text.empty() ? std::optional<std::string>("") : parse_special_host(host_text);
            if (host && *host == "localhost") host = "";
        } else if (special) {
            host = parse_special_host(host_text);
        } else {
            host = parse_opaque_host(host_text);
        }
        if (!host) return std::nullopt;
        if (special && scheme != "file" && host->empty()) return std::nullopt;
        if ((!userinfo.empty() || !port.empty()) && host->empty()) return std::nullopt;
        out += "//";
        if (!userinfo.empty()) out += userinfo + "@";
        out += *host;
        if (!port.empty()) out += ":" + port;
        out += normalize_path(path, special);
    } else if (special) {  // file: without an authority
        out += "//" + normalize_path(rest, true);
    } else if (rest.starts_with('/')) {
        out += normalize_path(rest, false);
    } else {
        append_encoded(out, rest, Set::C0);  // opaque path
    }
    if (query) {
        out += '?';
        append_encoded(out, *query, special ? Set::SpecialQuery : Set::Query);
    }
    if (fragment) {
        out += '#';
        append_encoded(out, *fragment, Set::Fragment);
    }
    return out;
}

}  // namespace vantrel
