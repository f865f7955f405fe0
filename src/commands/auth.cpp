#include "commands/auth.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "ipc/record.hpp"
#include "services/credential_store.hpp"

namespace vantrel {
namespace {

using nlohmann::json;

std::string_view kind_name(const json& value) {
    switch (value.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return "boolean";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned: return "integer";
        case json::value_t::number_float: return "floating point";
        case json::value_t::string: return "string";
        case json::value_t::array: return "sequence";
        default: return "map";
    }
}

// "line L column C" of the byte at 1-based offset `byte` (the parser's position of a fault).
std::string position_text(std::string_view text, std::size_t byte) {
    std::size_t line = 1, column = 0;
    for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 0;
        } else {
            ++column;
        }
    }
    return fmt::format("line {} column {}", line, column);
}

struct DuplicateField {
    std::string key;
};

std::expected<std::string, std::string> string_field(const json& value) {
    if (!value.is_string()) return std::unexpected(fmt::format("invalid type: {}, expected a string", kind_name(value)));
    return value.get<std::string>();
}

}  // namespace

std::expected<AuthTokens, std::string> parse_auth_tokens(std::string_view text) {
    // The parser keeps only the last of repeated keys, so repeats of the two fields are caught
    // while parsing, at the top level of an object only.
    bool access_seen = false, refresh_seen = false;
    const json::parser_callback_t watch = [&](int depth, json::parse_event_t event, json& parsed) {
        if (event == json::parse_event_t::key && depth == 1 && parsed.is_string()) {
            const auto& key = parsed.get_ref<const std::string&>();
            bool* seen = key == "access_token" ? &access_seen : key == "refresh_token" ? &refresh_seen : nullptr;
            if (seen && *seen) throw DuplicateField{key};
            if (seen) *seen = true;
        }
        return true;
    };
    json root;
    try {
        root = json::parse(text.begin(), text.end(), watch);
    } catch (const DuplicateField& d) {
        return std::unexpected(fmt::format("duplicate field `{}`", d.key));
    } catch (const json::parse_error& e) {
        return std::unexpected(fmt::format("invalid JSON at {}", position_text(text, e.byte)));
    }

    AuthTokens tokens;
    if (root.is_object()) {
        for (const auto* name : {"access_token", "refresh_token"}) {
            const auto it = root.find(name);
            if (it == root.end()) return std::unexpected(fmt::format("missing field `{}`", name));
            auto value = string_field(*it);
            if (!value) return std::unexpected(value.error());
            (std::string_view(name) == "access_token" ? tokens.access_token : tokens.refresh_token) = std::move(*value);
        }
        return tokens;
    }
    if (root.is_array()) {
        if (root.size() != 2)
            return std::unexpected(fmt::format("invalid length {}, expected struct AuthTokens with 2 elements", root.size()));
        auto access = string_field(root[0]);
        if (!access) return std::unexpected(access.error());
        auto refresh = string_field(root[1]);
        if (!refresh) return std::unexpected(refresh.error());
        return AuthTokens{std::move(*access), std::move(*refresh)};
    }
    return std::unexpected(fmt::format("invalid type: {}, expected struct AuthTokens", kind_name(root)));
}

Result<void> store_auth_tokens(std::string access_token, std::string refresh_token,
                               CredentialStore& store) {
    const std::string text = ipc::write_reply(AuthTokens{std::move(access_token), std::move(refresh_token)});
    auto entry = CredentialEntry::open(store, kCredentialService, kUserSupabaseTokens);
    if (!entry) return fail(entry.error().error_kind(), fmt::format("Keychain error: {}", entry.error().text()));
    if (auto r = entry->set_password(text); !r)
        return fail(r.error().error_kind(), fmt::format("Failed to store auth tokens: {}", r.error().text()));
    return {};
}

Result<std::optional<AuthTokens>> get_auth_tokens(CredentialStore& store) {
    auto entry = CredentialEntry::open(store, kCredentialService, kUserSupabaseTokens);
    if (!entry) return fail(entry.error().error_kind(), fmt::format("Keychain error: {}", entry.error().text()));
    auto text = entry->get_password();
    if (!text) {
        if (text.error().is_no_entry()) return std::optional<AuthTokens>{};
        return fail(text.error().error_kind(), fmt::format("Failed to read auth tokens: {}", text.error().text()));
    }
    auto tokens = parse_auth_tokens(*text);
    if (!tokens) return fail(ErrorKind::refused, fmt::format("Deserialize error: {}", tokens.error()));
    return std::optional<AuthTokens>(std::move(*tokens));
}

Result<void> delete_auth_tokens(CredentialStore& store) {
    auto entry = CredentialEntry::open(store, kCredentialService, kUserSupabaseTokens);
    if (!entry) return fail(entry.error().error_kind(), fmt::format("Keychain error: {}", entry.error().text()));
    if (auto r = entry->delete_credential(); !r && !r.error().is_no_entry())
        return fail(r.error().error_kind(), fmt::format("Failed to delete auth tokens: {}", r.error().text()));
    return {};
}

}  // namespace vantrel
