#include "ipc/args.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "ipc/reply.hpp"

namespace vantrel::ipc {
namespace {

using json = nlohmann::json;

const json& node(const void* p) { return *static_cast<const json*>(p); }

// Quoted and backslash-escaped the way the JSON reader names a string value.
std::string debug_quoted(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out.push_back('"');
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out.append("\\\""); break;
            case '\\': out.append("\\\\"); break;
            case '\n': out.append("\\n"); break;
            case '\r': out.append("\\r"); break;
            case '\t': out.append("\\t"); break;
            case '\0': out.append("\\0"); break;
            default:
                if (c < 0x20 || c == 0x7F)
                    out.append(fmt::format("\\u{{{:x}}}", c));
                else
                    out.push_back(ch);
        }
    }
    out.push_back('"');
    return out;
}

// Where the JSON value starting at `pos` (after any whitespace) ends, in text
// already known to be valid JSON.
std::size_t skip_value(std::string_view text, std::size_t pos) {
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = pos; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') ++i;
            else if (c == '"') {
                in_string = false;
                if (depth == 0) return i + 1;
            }
            continue;
        }
        switch (c) {
            case '"': in_string = true; break;
            case '[':
            case '{': ++depth; break;
            case ']':
            case '}':
                if (depth == 0) return i;  // the end of the enclosing object
                if (--depth == 0) return i + 1;
                break;
            case ',':
                if (depth == 0) return i;
                break;
            default: break;
        }
    }
    return text.size();
}

std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// The text of the top-level member `key` of a valid JSON object (the last one
// when the key repeats, as the parser keeps it).
std::optional<std::string_view> raw_member(std::string_view object_text, std::string_view key) {
    std::optional<std::string_view> found;
    std::size_t i = object_text.find('{');
    if (i == std::string_view::npos) return found;
    ++i;
    while (i < object_text.size()) {
        const std::size_t key_start = object_text.find('"', i);
        if (key_start == std::string_view::npos) break;
        const std::size_t key_end = skip_value(object_text, key_start);
        const json name = json::parse(object_text.substr(key_start, key_end - key_start), nullptr, false);
        const std::size_t colon = object_text.find(':', key_end);
        if (colon == std::string_view::npos) break;
        const std::size_t value_end = skip_value(object_text, colon + 1);
        if (name.is_string() && name.get_ref<const std::string&>() == key)
            found = trim(object_text.substr(colon + 1, value_end - colon - 1));
        std::size_t next = value_end;
        while (next < object_text.size() && (object_text[next] == ' ' || object_text[next] == '\t' ||
                                             object_text[next] == '\r' || object_text[next] == '\n'))
            ++next;
        if (next >= object_text.size() || object_text[next] != ',') break;
        i = next + 1;
    }
    return found;
}

}  // namespace

// ---- nesting and call envelopes --------------------------------------------

bool nesting_within(std::string_view json_text, std::size_t max_depth) {
    std::size_t depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < json_text.size(); ++i) {
        const char c = json_text[i];
        if (in_string) {
            if (c == '\\') ++i;
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > max_depth) return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

std::string too_deep_text() { return fmt::format("arguments nest deeper than {} levels", kMaxArgsDepth); }
std::string too_deep_call_text() { return "invalid args: " + too_deep_text(); }

std::expected<CallEnvelope, EnvelopeError> parse_call_envelope(std::string_view text, bool objects_only) {
    // The envelope itself is one level above the arguments.
    if (!nesting_within(text, kMaxArgsDepth + 1)) return std::unexpected(EnvelopeError{true});
    const json message = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (message.is_discarded() || !message.is_object()) return std::unexpected(EnvelopeError{});
    const auto cmd = message.find("cmd");
    if (cmd == message.end() || !cmd->is_string()) return std::unexpected(EnvelopeError{});
    CallEnvelope call{cmd->get<std::string>(), "{}"};
    const auto args = message.find("args");
    if (args != message.end() && (!objects_only || args->is_object())) {
        if (const auto raw = raw_member(text, "args")) call.args_json = std::string(*raw);
    }
    return call;
}

// ---- JsonRef -----------------------------------------------------------------

JsonRef::Kind JsonRef::kind() const noexcept {
    switch (node(node_).type()) {
        case json::value_t::null:
        case json::value_t::discarded: return Kind::null;
        case json::value_t::boolean: return Kind::boolean;
        case json::value_t::number_unsigned: return Kind::unsigned_integer;
        case json::value_t::number_integer:
            return node(node_).get<std::int64_t>() < 0 ? Kind::signed_integer : Kind::unsigned_integer;
        case json::value_t::number_float: return Kind::floating;
        case json::value_t::string: return Kind::string;
        case json::value_t::array: return Kind::array;
        case json::value_t::object: return Kind::object;
        case json::value_t::binary: return Kind::array;
    }
    return Kind::null;
}

bool JsonRef::is_number() const noexcept { return node(node_).is_number(); }
bool JsonRef::as_bool() const { return node(node_).get<bool>(); }
std::uint64_t JsonRef::as_unsigned() const { return node(node_).get<std::uint64_t>(); }
std::int64_t JsonRef::as_signed() const { return node(node_).get<std::int64_t>(); }
double JsonRef::as_double() const { return node(node_).get<double>(); }
const std::string& JsonRef::as_string() const { return node(node_).get_ref<const std::string&>(); }

std::size_t JsonRef::size() const {
    const json& j = node(node_);
    return j.is_array() || j.is_object() ? j.size() : 0;
}

JsonRef JsonRef::element(std::size_t index) const { return JsonRef(&node(node_)[index]); }

std::optional<JsonRef> JsonRef::member(std::string_view key) const {
    const json& j = node(node_);
    if (!j.is_object()) return std::nullopt;
    const auto& obj = j.get_ref<const json::object_t&>();
    const auto it = obj.find(key);
    if (it == obj.end()) return std::nullopt;
    return JsonRef(&it->second);
}

bool JsonRef::for_each_member_impl(bool (*fn)(void*, std::string_view, JsonRef), void* ctx) const {
    const json& j = node(node_);
    if (!j.is_object()) return true;
    // object_t is a std::map keyed by std::string: iteration is in byte order.
    for (const auto& [key, value] : j.get_ref<const json::object_t&>())
        if (!fn(ctx, key, JsonRef(&value))) return false;
    return true;
}

std::string JsonRef::describe() const {
    switch (kind()) {
        case Kind::null: return "null";
        case Kind::boolean: return as_bool() ? "boolean `true`" : "boolean `false`";
        case Kind::unsigned_integer: return fmt::format("integer `{}`", as_unsigned());
        case Kind::signed_integer: return fmt::format("integer `{}`", as_signed());
        case Kind::floating: return fmt::format("floating point `{}`", format_json_double(as_double()));
        case Kind::string: return "string " + debug_quoted(as_string());
        case Kind::array: return "sequence";
        case Kind::object: return "map";
    }
    return "null";
}

std::string JsonRef::dump() const { return node(node_).dump(); }

// ---- Args --------------------------------------------------------------------

struct Args::Impl {
    json value;
    bool bytes = false;
};

Args::Args() : impl_(std::make_unique<Impl>()) {}
Args::Args(Args&&) noexcept = default;
Args& Args::operator=(Args&&) noexcept = default;
Args::~Args() = default;

std::expected<Args, std::string> Args::parse(std::string_view json_text) {
    Args args;
    if (json_text.find_first_not_of(" \t\r\n") == std::string_view::npos) return args;
    if (!nesting_within(json_text, kMaxArgsDepth)) return std::unexpected(too_deep_text());
    args.impl_->value = json::parse(json_text.begin(), json_text.end(), nullptr, /*allow_exceptions=*/false);
    if (args.impl_->value.is_discarded()) return std::unexpected(std::string("arguments are not valid JSON"));
    return args;
}

Args Args::bytes_payload() {
    Args args;
    args.impl_->bytes = true;
    return args;
}

bool Args::is_bytes() const noexcept { return impl_->bytes; }
JsonRef Args::root() const noexcept { return JsonRef(&impl_->value); }
std::optional<JsonRef> Args::find(std::string_view key) const { return root().member(key); }

// ---- texts -------------------------------------------------------------------

std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view reason) {
    return fmt::format("invalid args `{}` for command `{}`: {}", key, command, reason);
}
std::string missing_key_text(std::string_view command, std::string_view key) {
    return fmt::format("command {} missing required key {}", command, key);
}
std::string bytes_payload_text(std::string_view command, std::string_view key) {
    return fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload", command, key);
}
std::string state_not_managed_text(std::string_view key, std::string_view command) {
    return fmt::format(
        "state not managed for field `{}` on command `{}`. You must call `.manage()` before using this command", key,
        command);
}
std::string invalid_type_text(JsonRef found, std::string_view expected) {
    return fmt::format("invalid type: {}, expected {}", found.describe(), expected);
}
std::string invalid_value_text(JsonRef found, std::string_view expected) {
    return fmt::format("invalid value: {}, expected {}", found.describe(), expected);
}
std::string invalid_length_text(std::size_t length, std::string_view expected) {
    return fmt::format("invalid length {}, expected {}", length, expected);
}
std::string missing_field_text(std::string_view field) { return fmt::format("missing field `{}`", field); }
std::string duplicate_field_text(std::string_view field) { return fmt::format("duplicate field `{}`", field); }

// ---- scalar readers ------------------------------------------------------------

DecodeResult decode_string(JsonRef value, std::string& out) {
    if (value.kind() != JsonRef::Kind::string) return std::unexpected(invalid_type_text(value, "a string"));
    out = value.as_string();
    return {};
}

DecodeResult decode_f64(JsonRef value, double& out) {
    if (!value.is_number()) return std::unexpected(invalid_type_text(value, "f64"));
    out = value.as_double();
    return {};
}

DecodeResult decode_bool(JsonRef value, bool& out) {
    if (value.kind() != JsonRef::Kind::boolean) return std::unexpected(invalid_type_text(value, "a boolean"));
    out = value.as_bool();
    return {};
}

DecodeResult decode_integer(JsonRef value, std::int64_t min, std::uint64_t max, std::string_view type_name,
                            std::int64_t& out_signed, std::uint64_t& out_unsigned) {
    switch (value.kind()) {
        case JsonRef::Kind::unsigned_integer: {
            const std::uint64_t v = value.as_unsigned();
            if (v > max) return std::unexpected(invalid_value_text(value, type_name));
            out_unsigned = v;
            out_signed = static_cast<std::int64_t>(v);
            return {};
        }
        case JsonRef::Kind::signed_integer: {
            const std::int64_t v = value.as_signed();
            if (v < min) return std::unexpected(invalid_value_text(value, type_name));
            out_signed = v;
            out_unsigned = 0;
            return {};
        }
        default: return std::unexpected(invalid_type_text(value, type_name));
    }
}

}  // namespace vantrel::ipc
