#pragma once
// A strict, streaming reader of records from a service's JSON answer, driven by the records'
// declarations (ipc/record.hpp): one pass over the text, no document tree in between, so a page
// of many thousand records costs its records and nothing more.
//
// The rules are those of a strict record decoder:
//   - keys compared byte for byte after their escapes are decoded; unknown keys skipped with
//     their values (which must still be well-formed JSON);
//   - a listed key met twice fails ("duplicate field `K`"), also when the first value was null;
//   - a missing std::optional field is none, a missing std::vector field an empty list (unless
//     the record says its lists are required, below), any other missing field fails ("missing
//     field `K`");
//   - null only for std::optional fields; texts only from strings, booleans only from true/false,
//     doubles from any number, integers only from integral numbers within range;
//   - a record may also come as an array of its values in declaration order;
//   - exactly one value, white space around it, nothing after it ("trailing characters").
// Every failure reads "MESSAGE at line L column C".

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "ipc/record.hpp"

namespace vantrel::net {

// A record whose list fields must be there: the page of a service that always sends its list, so
// that an answer without it is no page at all rather than an empty one.
template <class R>
inline constexpr bool lists_required = false;

namespace json_detail {

struct ReadFailure {
    std::string message;
    std::size_t position;
};

template <class T>
struct is_vec : std::false_type {};
template <class T, class A>
struct is_vec<std::vector<T, A>> : std::true_type {};

// The lexer: positions, white space, scalars and skipping. Failures are thrown as ReadFailure and
// turned into a text at the top; nothing of a failed read is kept.
class Lexer {
public:
    explicit Lexer(std::string_view text) : text_(text) {}

    [[noreturn]] void fail(std::string message) const { throw ReadFailure{std::move(message), pos_}; }
    [[noreturn]] void fail_at(std::string message, std::size_t at) const { throw ReadFailure{std::move(message), at}; }

    void skip_ws() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c != ' ' && c != '\n' && c != '\r' && c != '\t') break;
            ++pos_;
        }
    }
    // The next significant character, or '\0' at the end.
    char peek() {
        skip_ws();
        return pos_ < text_.size() ? text_[pos_] : '\0';
    }
    bool at_end() {
        skip_ws();
        return pos_ >= text_.size();
    }
    void expect(char c, const char* what);
    void advance() { ++pos_; }
    std::size_t position() const { return pos_; }

    // A string value at the current position (the opening quote next), escapes decoded.
    void read_string(std::string& out);
    // Reads a number; `integral` tells whether it had neither fraction nor exponent.
    std::string_view read_number(bool& integral);
    void read_literal(std::string_view word);
    // Skips one value of any kind.
    void skip_value(int depth);
    // Depth guard for nested records and skipped values.
    void enter(int depth) const {
        if (depth > kMaxDepth) fail("recursion limit exceeded");
    }

    // "string \"abc\"", "integer `5`", "null", "map", ... for the value at the current position;
    // consumes a scalar, leaves an object or array in place.
    std::string describe_value();

    static constexpr int kMaxDepth = 128;

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

std::string invalid_type(std::string_view found, std::string_view expected);
std::string error_with_position(std::string_view text, const ReadFailure& failure);

template <class T>
void read_value(Lexer& lx, T& out, int depth);

template <ipc::Record R>
void read_record(Lexer& lx, R& out, int depth);

template <class T>
constexpr const char* expectation() {
    if constexpr (std::is_same_v<T, std::string>) return "a string";
    else if constexpr (std::is_same_v<T, bool>) return "a boolean";
    else if constexpr (std::is_same_v<T, double>) return "f64";
    else if constexpr (std::is_same_v<T, std::int32_t>) return "i32";
    else if constexpr (std::is_same_v<T, std::int64_t>) return "i64";
    else if constexpr (std::is_same_v<T, std::uint64_t>) return "u64";
    else return "a value";
}

template <class T>
void read_value(Lexer& lx, T& out, int depth) {
    const char c = lx.peek();
    if constexpr (ipc::is_optional_v<T>) {
        if (c == 'n') {
            lx.read_literal("null");
            out.reset();
            return;
        }
        read_value(lx, out.emplace(), depth);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (c != '"') lx.fail(invalid_type(lx.describe_value(), expectation<T>()));
        lx.read_string(out);
    } else if constexpr (std::is_same_v<T, bool>) {
        if (c == 't') { lx.read_literal("true"); out = true; }
        else if (c == 'f') { lx.read_literal("false"); out = false; }
        else lx.fail(invalid_type(lx.describe_value(), expectation<T>()));
    } else if constexpr (std::is_floating_point_v<T>) {
        if (c != '-' && (c < '0' || c > '9')) lx.fail(invalid_type(lx.describe_value(), expectation<T>()));
        bool integral = false;
        const std::string_view digits = lx.read_number(integral);
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
        if (ec == std::errc::result_out_of_range) lx.fail("number out of range");
        if (ec != std::errc() || end != digits.data() + digits.size()) lx.fail("invalid number");
    } else if constexpr (std::is_integral_v<T>) {
        if (c != '-' && (c < '0' || c > '9')) lx.fail(invalid_type(lx.describe_value(), expectation<T>()));
        const std::size_t start = lx.position();
        bool integral = false;
        const std::string_view digits = lx.read_number(integral);
        if (!integral)
            lx.fail_at(invalid_type("floating point `" + std::string(digits) + "`", expectation<T>()), start);
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
        if (ec != std::errc() || end != digits.data() + digits.size())
            lx.fail_at("invalid value: integer `" + std::string(digits) + "`, expected " + expectation<T>(), start);
    } else if constexpr (is_vec<T>::value) {
        if (c != '[') lx.fail(invalid_type(lx.describe_value(), "a sequence"));
        lx.enter(depth + 1);
        lx.advance();
        out.clear();
        if (lx.peek() == ']') {
            lx.advance();
            return;
        }
        while (true) {
            read_value(lx, out.emplace_back(), depth + 1);
            const char next = lx.peek();
            if (next == ',') { lx.advance(); continue; }
            if (next == ']') { lx.advance(); return; }
            lx.fail("expected `,` or `]`");
        }
    } else {
        static_assert(ipc::Record<T>, "no JSON reading for this field type");
        read_record(lx, out, depth);
    }
}

template <ipc::Record R>
std::string elements_text() {
    constexpr std::size_t n = ipc::field_count<R>;
    return ipc::struct_text<R>() + " with " + std::to_string(n) + (n == 1 ? " element" : " elements");
}

template <class R, class T>
constexpr bool defaults_when_missing() {
    return ipc::is_optional_v<T> || (is_vec<T>::value && !lists_required<R>);
}

template <ipc::Record R>
void read_record(Lexer& lx, R& out, int depth) {
    constexpr std::size_t n = ipc::field_count<R>;
    static_assert(n <= 64, "records of more than 64 fields need a wider seen-set");
    lx.enter(depth + 1);
    const char c = lx.peek();
    if (c == '{') {
        lx.advance();
        std::uint64_t seen = 0;
        std::string key;
        if (lx.peek() == '}') {
            lx.advance();
        } else {
            while (true) {
                if (lx.peek() != '"') lx.fail("key must be a string");
                lx.read_string(key);
                lx.expect(':', "expected `:`");
                bool matched = false;
                ipc::for_each_field_until<R>([&](std::size_t index, const auto& f) {
                    if (f.key != key) return true;
                    matched = true;
                    if (seen & (std::uint64_t{1} << index)) lx.fail("duplicate field `" + key + "`");
                    seen |= std::uint64_t{1} << index;
                    read_value(lx, f.of(out), depth + 1);
                    return false;
                });
                if (!matched) lx.skip_value(depth + 1);
                const char next = lx.peek();
                if (next == ',') { lx.advance(); continue; }
                if (next == '}') { lx.advance(); break; }
                lx.fail("expected `,` or `}`");
            }
        }
        ipc::for_each_field<R>([&](std::size_t index, const auto& f) {
            if (seen & (std::uint64_t{1} << index)) return;
            using V = std::remove_cvref_t<decltype(f.of(out))>;
            if constexpr (defaults_when_missing<R, V>()) f.of(out) = V{};
            else lx.fail("missing field `" + std::string(f.key) + "`");
        });
        return;
    }
    if (c == '[') {
        lx.advance();
        std::size_t count = 0;
        bool closed = false;
        ipc::for_each_field<R>([&](std::size_t index, const auto& f) {
            using V = std::remove_cvref_t<decltype(f.of(out))>;
            if (!closed && lx.peek() == ']') {
                lx.advance();
                closed = true;
            }
            if (closed) {
                if constexpr (defaults_when_missing<R, V>() && !ipc::is_optional_v<V>) f.of(out) = V{};
                else lx.fail("invalid length " + std::to_string(count) + ", expected " + elements_text<R>());
                return;
            }
            if (index != 0) lx.expect(',', "expected `,` or `]`");
            read_value(lx, f.of(out), depth + 1);
            ++count;
        });
        if (closed) return;
        if (lx.peek() == ']') {
            lx.advance();
            return;
        }
        lx.fail("invalid length " + std::to_string(n + 1) + ", expected " + elements_text<R>());
    }
    lx.fail(invalid_type(lx.describe_value(), ipc::struct_text<R>()));
}

}  // namespace json_detail

// Reads one value of type R (a record, a list of records, ...) from the whole of `text`.
template <class R>
std::expected<R, std::string> read_json_record(std::string_view text) {
    json_detail::Lexer lx(text);
    try {
        R out{};
        json_detail::read_value(lx, out, 0);
        if (!lx.at_end()) lx.fail("trailing characters");
        return out;
    } catch (const json_detail::ReadFailure& failure) {
        return std::unexpected(json_detail::error_with_position(text, failure));
    }
}

}  // namespace vantrel::net
