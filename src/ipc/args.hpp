#pragma once
// Reading command arguments from the JSON argument object of a call.
//
// The JSON tree itself (nlohmann::json) stays inside args.cpp; callers see a
// small non-owning view, `JsonRef`, so this header is cheap to include.
// All failure texts are the page-visible ones and stand here as literals.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::ipc {

// Non-owning view of one parsed JSON value; valid while its `Args` lives.
class JsonRef {
public:
    enum class Kind : std::uint8_t {
        null,
        boolean,
        unsigned_integer,  // integers of zero and above
        signed_integer,    // negative integers
        floating,          // written with a fraction or an exponent
        string,
        array,
        object,
    };

    explicit JsonRef(const void* node) noexcept : node_(node) {}

    Kind kind() const noexcept;
    bool is_null() const noexcept { return kind() == Kind::null; }
    bool is_number() const noexcept;

    bool as_bool() const;
    std::uint64_t as_unsigned() const;
    std::int64_t as_signed() const;
    double as_double() const;  // any number, integers converted to the nearest double
    const std::string& as_string() const;

    std::size_t size() const;  // elements of an array, members of an object
    JsonRef element(std::size_t index) const;
    std::optional<JsonRef> member(std::string_view key) const;

    // Visits an object's members in ascending byte order of their keys; the
    // visitor returns false to stop. Returns false when it was stopped.
    template <class F>
    bool for_each_member(F&& visit) const {
        return for_each_member_impl(
            [](void* ctx, std::string_view key, JsonRef value) {
                return static_cast<bool>((*static_cast<std::remove_reference_t<F>*>(ctx))(key, value));
            },
            &visit);
    }

    // The JSON reader's name of this value: "null", "boolean `true`",
    // "integer `5`", "floating point `2.5`", "string \"x\"", "sequence", "map".
    std::string describe() const;

    // Compact JSON text of this value (for passing sub-trees through untouched).
    std::string dump() const;

private:
    bool for_each_member_impl(bool (*fn)(void*, std::string_view, JsonRef), void* ctx) const;
    const void* node_;
};

// An argument that carries a file's bytes as a JSON array of numbers, and the most bytes its
// command accepts. Such an array is read by a plain scan rather than by the JSON reader (which
// spends a token's work and a tree node on each element), and no more of it is kept than the
// command can use.
struct ByteArrayBound {
    std::string_view key;
    std::size_t max_bytes;
};

// What that scan found under the key.
struct ByteArrayArg {
    // The first `max_bytes + 1` values at most: enough for the command to see that the file is
    // too large, without holding the rest.
    std::vector<std::uint8_t> bytes;
    std::size_t count = 0;  // elements in the array, all of them
    std::string error;      // the reader's text for the first element that is no byte
};

// The argument value of one call: parsed JSON, or a raw-bytes payload.
class Args {
public:
    Args();  // JSON null: every required argument is missing
    Args(Args&&) noexcept;
    Args& operator=(Args&&) noexcept;
    ~Args();

    // Empty text counts as no arguments (null). Arrays under the `byte_arrays` keys of an object
    // are read aside (`byte_array`); the tree holds an empty array in their place.
    static std::expected<Args, std::string> parse(std::string_view json_text,
                                                  std::span<const ByteArrayBound> byte_arrays = {});
    static Args bytes_payload();

    bool is_bytes() const noexcept;
    JsonRef root() const noexcept;
    // The value under `key` when the arguments are an object holding it.
    std::optional<JsonRef> find(std::string_view key) const;
    // The array read aside under `key`, if it was.
    const ByteArrayArg* byte_array(std::string_view key) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// ---- nesting and call envelopes --------------------------------------------

// No call's arguments nest arrays and objects deeper than this. Parsing is
// iterative, but writing a tree out again and freeing it are not, so an
// unbounded depth would end the process on a stack overflow.
inline constexpr std::size_t kMaxArgsDepth = 128;

// Whether the arrays and objects in `json_text` nest no deeper than
// `max_depth` (brackets inside strings do not count). Runs in one pass with
// no recursion, before anything parses the text.
bool nesting_within(std::string_view json_text, std::size_t max_depth);

// "arguments nest deeper than 128 levels", the reason inside the commands'
// "invalid args" texts; a transport that refuses a whole call says
// "invalid args: arguments nest deeper than 128 levels".
std::string too_deep_text();
std::string too_deep_call_text();

// A call as the transports receive it: {"cmd": NAME, "args": ARGS}.
struct CallEnvelope {
    std::string cmd;
    std::string args_json;  // ARGS exactly as sent (never re-serialised)
};
struct EnvelopeError {
    bool too_deep = false;  // otherwise the text is not such an object
};
// Reads a call envelope. Missing arguments become "{}", and so do arguments
// that are not an object when `objects_only` is set (the page's bridges).
std::expected<CallEnvelope, EnvelopeError> parse_call_envelope(std::string_view text, bool objects_only);

using DecodeResult = std::expected<void, std::string>;

// ---- page-visible texts ----------------------------------------------------

std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view reason);
std::string missing_key_text(std::string_view command, std::string_view key);
std::string bytes_payload_text(std::string_view command, std::string_view key);
std::string state_not_managed_text(std::string_view key, std::string_view command);
std::string invalid_type_text(JsonRef found, std::string_view expected);
std::string invalid_value_text(JsonRef found, std::string_view expected);
std::string invalid_length_text(std::size_t length, std::string_view expected);
std::string missing_field_text(std::string_view field);
std::string duplicate_field_text(std::string_view field);
// "Invalid {field}: must be at most {max_chars} characters".
std::string text_too_long_text(std::string_view field, std::size_t max_chars);

// ---- text the owner types ----------------------------------------------------

// The most characters a text typed by the owner may hold: a name, a title, a number or an address
// line is a line; notes and descriptions are a few paragraphs. A character is a Unicode code point.
struct TextLimit {
    std::size_t chars = 0;
};
inline constexpr TextLimit kLineText{200};
inline constexpr TextLimit kNoteText{5000};

// The characters of UTF-8 text (as the JSON reader hands it over: always valid UTF-8).
std::size_t text_chars(std::string_view utf8);
// Refuses `text` with `text_too_long_text` when it holds more than `limit` characters.
DecodeResult check_text_limit(std::string_view field, std::string_view text, TextLimit limit);

// ---- scalar readers (the JSON reader's rules) --------------------------------


DecodeResult decode_string(JsonRef value, std::string& out);
DecodeResult decode_f64(JsonRef value, double& out);
DecodeResult decode_bool(JsonRef value, bool& out);
// An integer within [min, max]; `type_name` is the expected text ("i32", "u8").
DecodeResult decode_integer(JsonRef value, std::int64_t min, std::uint64_t max, std::string_view type_name,
                            std::int64_t& out_signed, std::uint64_t& out_unsigned);

}  // namespace vantrel::ipc
