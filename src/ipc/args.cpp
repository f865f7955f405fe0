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

bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::size_t skip_space(std::string_view text, std::size_t i) {
    while (i < text.size() && is_json_space(text[i])) ++i;
    return i;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A JSON integer of one to three digits at `i` (no sign, fraction, exponent or leading zero):
// where it ends and its value, or npos.
std::size_t small_integer_end(std::string_view text, std::size_t i, unsigned& value) {
    const std::size_t start = i;
    value = 0;
    if (i < text.size() && text[i] == '0') {
        ++i;
    } else {
        while (i < text.size() && is_digit(text[i]) && i - start < 3) value = value * 10 + static_cast<unsigned>(text[i++] - '0');
    }
    if (i == start || (i < text.size() && is_digit(text[i]))) return std::string_view::npos;
    return i;
}

// Where the array opening at `open` ends, and how many elements it has, when every element is
// such an integer: nothing in it can make the JSON reader refuse the text.
struct SmallIntegerArray {
    std::size_t end = 0, count = 0;
};
std::optional<SmallIntegerArray> small_integer_array(std::string_view text, std::size_t open) {
    std::size_t i = skip_space(text, open + 1);
    if (i < text.size() && text[i] == ']') return SmallIntegerArray{i + 1, 0};
    std::size_t count = 0;
    for (;;) {
        unsigned value = 0;
        i = small_integer_end(text, i, value);
        if (i == std::string_view::npos) return std::nullopt;
        ++count;
        i = skip_space(text, i);
        if (i >= text.size()) return std::nullopt;
        if (text[i] == ']') return SmallIntegerArray{i + 1, count};
        if (text[i] != ',') return std::nullopt;
        i = skip_space(text, i + 1);
    }
}

// Arrays of this many small integers or more (a file's bytes) are checked by the scan above and
// left out of what the JSON reader sees: it would spend a tree node on each element.
constexpr std::size_t kLiftedArrayElements = 256;

// The text with every long array of small integers outside strings replaced by "[]", or
// nothing when there is none. Since such an array is valid wherever a value may stand, the text
// is valid JSON exactly when the shorter one is, and its other values are the same.
std::optional<std::string> without_long_integer_arrays(std::string_view text) {
    std::optional<std::string> out;
    std::size_t copied = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') ++i;
            else if (c == '"') in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[') {
            const auto array = small_integer_array(text, i);
            if (!array || array->count < kLiftedArrayElements) continue;
            if (!out) out.emplace();
            out->append(text.substr(copied, i - copied)).append("[]");
            copied = array->end;
            i = array->end - 1;
        }
    }
    if (out) out->append(text.substr(copied));
    return out;
}

// Whether the text holds an object (after the byte-order mark the JSON reader allows).
bool opens_object(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    const std::size_t i = skip_space(text, 0);
    return i < text.size() && text[i] == '{';
}

// Reads the array opening at `open` as a file's bytes, the way the reader of a byte list does:
// the first element that is no byte gives the error. Its end, or nothing when the array is not
// valid JSON (then neither is the text holding it).
std::optional<std::size_t> read_byte_array(std::string_view text, std::size_t open, std::size_t max_bytes,
                                           ByteArrayArg& out) {
    std::size_t i = skip_space(text, open + 1);
    if (i < text.size() && text[i] == ']') return i + 1;
    for (;;) {
        unsigned value = 0;
        std::size_t end = small_integer_end(text, i, value);
        // Only a whole element: "0.5" and "1e2" start like one.
        if (end != std::string_view::npos &&
            (value > 255 || end == text.size() || !(is_json_space(text[end]) || text[end] == ',' || text[end] == ']')))
            end = std::string_view::npos;
        if (end == std::string_view::npos) {
            // Anything else (-0, 256, 1.5, "1", null, ...) is read as the JSON reader reads it.
            end = skip_value(text, i);
            const json element = json::parse(trim(text.substr(i, end - i)), nullptr, false);
            if (element.is_discarded()) return std::nullopt;
            std::int64_t as_signed = 0;
            std::uint64_t as_unsigned = 0;
            if (auto byte = decode_integer(JsonRef(&element), 0, 255, "u8", as_signed, as_unsigned); !byte) {
                if (out.error.empty()) out.error = std::move(byte.error());
            }
            value = static_cast<unsigned>(as_unsigned);
        }
        ++out.count;
        if (out.bytes.size() <= max_bytes) out.bytes.push_back(static_cast<std::uint8_t>(value));
        i = skip_space(text, end);
        if (i >= text.size()) return std::nullopt;
        if (text[i] == ']') return i + 1;
        if (text[i] != ',') return std::nullopt;
        i = skip_space(text, i + 1);
    }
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
    // A file's bytes are checked by a scan, not built into a tree the envelope never looks at.
    const auto shorter = without_long_integer_arrays(text);
    const std::string_view checked = shorter ? std::string_view(*shorter) : text;
    const json message = json::parse(checked.begin(), checked.end(), nullptr, /*allow_exceptions=*/false);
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
    std::vector<std::pair<std::string, ByteArrayArg>> byte_arrays;
};

Args::Args() : impl_(std::make_unique<Impl>()) {}
Args::Args(Args&&) noexcept = default;
Args& Args::operator=(Args&&) noexcept = default;
Args::~Args() = default;

std::expected<Args, std::string> Args::parse(std::string_view json_text, std::span<const ByteArrayBound> byte_arrays) {
    Args args;
    if (json_text.find_first_not_of(" \t\r\n") == std::string_view::npos) return args;
    if (!nesting_within(json_text, kMaxArgsDepth)) return std::unexpected(too_deep_text());
    const std::string not_json = "arguments are not valid JSON";

    // Byte arrays of an argument object are read aside and leave an empty array behind.
    std::string shorter;
    std::string_view text = json_text;
    for (const ByteArrayBound& bound : opens_object(text) ? byte_arrays : std::span<const ByteArrayBound>{}) {
        const auto raw = raw_member(text, bound.key);
        if (!raw || !raw->starts_with('[')) continue;
        const std::size_t open = static_cast<std::size_t>(raw->data() - text.data());
        ByteArrayArg read;
        const auto end = read_byte_array(text, open, bound.max_bytes, read);
        if (!end) return std::unexpected(not_json);
        std::string next;
        next.reserve(text.size() - (*end - open) + 2);
        next.append(text.substr(0, open)).append("[]").append(text.substr(*end));
        shorter = std::move(next);
        text = shorter;
        args.impl_->byte_arrays.emplace_back(std::string(bound.key), std::move(read));
    }

    args.impl_->value = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (args.impl_->value.is_discarded()) return std::unexpected(not_json);
    return args;
}

const ByteArrayArg* Args::byte_array(std::string_view key) const {
    for (const auto& [name, array] : impl_->byte_arrays)
        if (name == key) return &array;
    return nullptr;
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
std::string text_too_long_text(std::string_view field, std::size_t max_chars) {
    return fmt::format("Invalid {}: must be at most {} characters", field, max_chars);
}

std::size_t text_chars(std::string_view utf8) {
    std::size_t chars = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++chars;  // every byte but a continuation byte starts a character
    return chars;
}

DecodeResult check_text_limit(std::string_view field, std::string_view text, TextLimit limit) {
    // No text of more characters than bytes: the count is needed only past the bound in bytes.
    if (text.size() <= limit.chars || text_chars(text) <= limit.chars) return {};
    return std::unexpected(text_too_long_text(field, limit.chars));
}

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
