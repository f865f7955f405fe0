#include "env_file.hpp"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/stat.h>

#include "utf8.hpp"

namespace vantrel {
namespace {

bool is_key_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}

std::string lookup(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    return value ? std::string(value) : std::string();
}

// Expands $NAME and ${NAME} against the environment as it stands while the
// file is read, so later lines can build on earlier ones.
bool substitute(std::string_view in, std::string& out) {
    for (std::size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '\\' && i + 1 < in.size() && in[i + 1] == '$') {
            out += '$';
            ++i;
        } else if (c == '$' && i + 1 < in.size() && in[i + 1] == '{') {
            const std::size_t close = in.find('}', i + 2);
            if (close == std::string_view::npos) return false;
            out += lookup(in.substr(i + 2, close - i - 2));
            i = close;
        } else if (c == '$' && i + 1 < in.size() && (is_key_char(in[i + 1]) && in[i + 1] != '.')) {
            std::size_t end = i + 1;
            while (end < in.size() && is_key_char(in[end]) && in[end] != '.') ++end;
            out += lookup(in.substr(i + 1, end - i - 1));
            i = end - 1;
        } else {
            out += c;
        }
    }
    return true;
}

// Parses the value that starts at `pos`; may consume further lines for a
// quoted value that spans lines. Returns false on a malformed value.
bool parse_value(std::string_view text, std::size_t& pos, std::string& value) {
    const auto at_line_end = [&](std::size_t p) {
        while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
        if (p < text.size() && text[p] == '#') {
            while (p < text.size() && text[p] != '\n') ++p;
        }
        if (p < text.size() && text[p] == '\r') ++p;
        if (p < text.size() && text[p] != '\n') return std::string_view::npos;
        return p;
    };

    if (pos < text.size() && text[pos] == '\'') {
        const std::size_t close = text.find('\'', pos + 1);
        if (close == std::string_view::npos) return false;
        value.assign(text.substr(pos + 1, close - pos - 1));
        const std::size_t end = at_line_end(close + 1);
        if (end == std::string_view::npos) return false;
        pos = end;
        return true;
    }
    if (pos < text.size() && text[pos] == '"') {
        std::string raw;
        std::size_t p = pos + 1;
        for (;; ++p) {
            if (p >= text.size()) return false;
            const char c = text[p];
            if (c == '"') break;
            if (c == '\\' && p + 1 < text.size()) {
                const char e = text[++p];
                switch (e) {
                    case 'n': raw += '\n'; break;
                    case 't': raw += '\t'; break;
                    case 'r': raw += '\r'; break;
                    case '"': raw += '"'; break;
                    case '\\': raw += '\\'; break;
                    case '$': raw += "\\$"; break;
                    default: raw += '\\'; raw += e; break;
                }
            } else {
                raw += c;
            }
        }
        if (!substitute(raw, value)) return false;
        const std::size_t end = at_line_end(p + 1);
        if (end == std::string_view::npos) return false;
        pos = end;
        return true;
    }
    std::size_t end = pos;
    while (end < text.size() && text[end] != '\n') {
        if (text[end] == '#' && end > pos && (text[end - 1] == ' ' || text[end - 1] == '\t')) break;
        ++end;
    }
    std::string_view raw = text.substr(pos, end - pos);
    while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\t' || raw.back() == '\r')) raw.remove_suffix(1);
    if (raw.find_first_of("'\"") != std::string_view::npos) return false;
    if (!substitute(raw, value)) return false;
    while (end < text.size() && text[end] != '\n') ++end;
    pos = end;
    return true;
}

void assign_variable(const std::string& name, const std::string& value) {
    const char* existing = std::getenv(name.c_str());
    if (existing && is_valid_utf8(existing)) return;
    ::setenv(name.c_str(), value.c_str(), 1);
}

void load_text(std::string_view text, const std::function<bool(std::string_view)>& wanted) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
        if (pos >= text.size()) break;
        if (text[pos] == '\n' || text[pos] == '\r' || text[pos] == '#') {
            while (pos < text.size() && text[pos] != '\n') ++pos;
            ++pos;
            continue;
        }
        if (text.substr(pos).starts_with("export ") || text.substr(pos).starts_with("export\t")) {
            pos += 7;
            while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
        }
        const std::size_t key_start = pos;
        while (pos < text.size() && is_key_char(text[pos])) ++pos;
        if (pos == key_start) return;
        const std::string name(text.substr(key_start, pos - key_start));
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
        if (pos >= text.size() || text[pos] != '=') return;
        ++pos;
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
        std::string value;
        if (!parse_value(text, pos, value)) return;
        if (wanted(name)) assign_variable(name, value);
        ++pos;  // past the line break
    }
}

}  // namespace

bool is_app_variable(std::string_view name) {
    static constexpr std::string_view kNames[] = {"XERO_CLIENT_ID", "QBO_CLIENT_ID", "QBO_CLIENT_SECRET", "QBO_SANDBOX"};
    for (const auto known : kNames)
        if (name == known) return true;
    return false;
}

std::optional<std::filesystem::path> find_env_file(const std::filesystem::path& start) {
    std::filesystem::path dir = start;
    for (;;) {
        const std::filesystem::path candidate = dir / ".env";
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0) {
            if (S_ISREG(st.st_mode)) return candidate;
        } else if (errno != ENOENT && errno != ENOTDIR) {
            return std::nullopt;
        }
        const std::filesystem::path parent = dir.parent_path();
        if (parent.empty() || parent == dir) return std::nullopt;
        dir = parent;
    }
}

void load_env_file(const std::filesystem::path& start, const std::function<bool(std::string_view)>& wanted) {
    const auto path = find_env_file(start);
    if (!path) return;
    std::ifstream in(*path, std::ios::binary);
    if (!in) return;
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) return;
    load_text(content.str(), wanted);
}

}  // namespace vantrel
