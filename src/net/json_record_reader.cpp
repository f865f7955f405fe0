// The lexer behind the strict record reader: strings, numbers, literals and skipping.

#include "net/json_record_reader.hpp"

#include "hex.hpp"
#include "utf8.hpp"

#include <cstring>

namespace vantrel::net::json_detail {

// Walks JSON text with a single cursor, pos_, that each reader moves past what it accepts. Callers
// peek at the next character, pick the reader for it, and skip_value recurses through containers
// this way. Errors go through fail, and the code after each such call relies on it not returning.
// The free functions at the end word the messages and turn a byte position into a line and column.
void Lexer::expect(char c, const char* what) {
    if (peek() != c) fail(what);
    ++pos_;
}

void Lexer::read_literal(std::string_view word) {
    skip_ws();
    // A text that ends inside the word yields a shorter piece and so fails too. Only the word
    // itself is compared: in nullx the x is left for whoever reads next.
    if (text_.substr(pos_, word.size()) != word) fail("expected value");
    pos_ += word.size();
}

// Expects the cursor on the opening quote, which it skips unchecked, and leaves it just past the
// closing one. The decoded text replaces whatever out held, so a caller can reuse one buffer.
void Lexer::read_string(std::string& out) {
    out.clear();
    ++pos_;  // the opening quote
    const auto* data = reinterpret_cast<const unsigned char*>(text_.data());
    const std::size_t size = text_.size();
    while (true) {
        // Copy the plain run in one go.
        std::size_t run = pos_;
        // The run stops at the bytes that need a decision: a quote, a backslash, a control
        // character or the start of a non-ASCII sequence.
        while (run < size) {
            const unsigned char b = data[run];
            if (b == '"' || b == '\\' || b < 0x20 || b >= 0x80) break;
            ++run;
        }
        out.append(text_.data() + pos_, run - pos_);
        pos_ = run;
        if (pos_ >= size) fail("EOF while parsing a string");
        const unsigned char b = data[pos_];
        if (b == '"') {
            ++pos_;
            return;
        }
        if (b < 0x20) fail("control character (\\u0000-\\u001F) found while parsing a string");
        if (b >= 0x80) {
            // A length of zero marks a malformed sequence. Otherwise its bytes are copied as they
            // stand, so out keeps the input's own encoding.
            const std::size_t len = utf8_sequence_length(text_, pos_);
            if (len == 0) fail("invalid unicode code point");
            out.append(text_.data() + pos_, len);
            pos_ += len;
            continue;
        }
        // An escape.
        if (pos_ + 1 >= size) fail("EOF while parsing a string");
        const char e = text_[pos_ + 1];
        // Moves past the backslash and the letter together, so hex4 below starts at the first
        // digit.
        pos_ += 2;
        switch (e) {
            case '"': out.push_back('"'); break;
            case '\\': out.push_back('\\'); break;
            case '/': out.push_back('/'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case 'u': {
                auto hex4 = [&]() -> std::uint32_t {
                    // The length is checked before any digit is read; the cursor moves only once
                    // all four have proved valid.
                    if (pos_ + 4 > size) fail("EOF while parsing a string");
                    std::uint32_t v = 0;
                    for (int i = 0; i < 4; ++i) {
                        const int h = hex_value(text_[pos_ + i]);
                        if (h < 0) fail("invalid escape");
                        v = (v << 4) | static_cast<std::uint32_t>(h);
                    }
                    pos_ += 4;
                    return v;
                };
                std::uint32_t cp = hex4();
                // A low surrogate is valid only as the second half of a pair, so one that comes
                // first is refused.
                if (cp >= 0xDC00 && cp <= 0xDFFF) fail("lone leading surrogate in hex escape");
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    if (text_.substr(pos_, 2) != "\\u") fail("unexpected end of hex escape");
                    pos_ += 2;
                    const std::uint32_t low = hex4();
                    if (low < 0xDC00 || low > 0xDFFF) fail("lone leading surrogate in hex escape");
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                append_utf8(out, cp);
                break;
            }
            default: fail("invalid escape");
        }
    }
}

// Checks the JSON grammar without converting, so range checks are left to the caller. The result
// is a view into the text, valid only as long as that text. A fraction or exponent clears integral
// even for a whole value such as 1e3.
std::string_view Lexer::read_number(bool& integral) {
    skip_ws();
    const std::size_t start = pos_;
    const std::size_t size = text_.size();
    auto digit = [&](std::size_t i) { return i < size && text_[i] >= '0' && text_[i] <= '9'; };
    integral = true;
    if (pos_ < size && text_[pos_] == '-') ++pos_;
    if (!digit(pos_)) fail("invalid number");
    // A leading zero must stand alone: 0, -0 and 0.5 pass, 01 fails.
    if (text_[pos_] == '0') {
        ++pos_;
        if (digit(pos_)) fail("invalid number");
    } else {
        while (digit(pos_)) ++pos_;
    }
    if (pos_ < size && text_[pos_] == '.') {
        integral = false;
        ++pos_;
        if (!digit(pos_)) fail("invalid number");
        while (digit(pos_)) ++pos_;
    }
    if (pos_ < size && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
        integral = false;
        ++pos_;
        if (pos_ < size && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
        if (!digit(pos_)) fail("invalid number");
        while (digit(pos_)) ++pos_;
    }
    return text_.substr(start, pos_ - start);
}

// Discards one value but still checks its syntax in full, strings and escapes included. Each
// nested level passes depth + 1 to enter before reading anything.
void Lexer::skip_value(int depth) {
    enter(depth);
    const char c = peek();
    std::string scratch;
    switch (c) {
        case '"': read_string(scratch); return;
        case 't': read_literal("true"); return;
        case 'f': read_literal("false"); return;
        case 'n': read_literal("null"); return;
        case '{': {
            ++pos_;
            if (peek() == '}') { ++pos_; return; }
            while (true) {
                // This also catches a trailing comma: after {"a":1, the loop comes back here and
                // finds a brace instead of a quote.
                if (peek() != '"') fail("key must be a string");
                read_string(scratch);
                expect(':', "expected `:`");
                skip_value(depth + 1);
                const char next = peek();
                if (next == ',') { ++pos_; continue; }
                if (next == '}') { ++pos_; return; }
                fail("expected `,` or `}`");
            }
        }
        case '[': {
            ++pos_;
            if (peek() == ']') { ++pos_; return; }
            while (true) {
                // After a comma another value is required, so [1,] fails inside this call with
                // "expected value".
                skip_value(depth + 1);
                const char next = peek();
                if (next == ',') { ++pos_; continue; }
                if (next == ']') { ++pos_; return; }
                fail("expected `,` or `]`");
            }
        }
        default: {
            if (c == '-' || (c >= '0' && c <= '9')) {
                bool integral = false;
                read_number(integral);
                return;
            }
            // A zero character means the end only if the cursor is there too; a zero byte within
            // the text is reported as an unexpected value.
            if (c == '\0' && pos_ >= text_.size()) fail("EOF while parsing a value");
            fail("expected value");
        }
    }
}

// Names the value found, for use as the first argument of invalid_type. Scalars are consumed and
// checked on the way, so a malformed one fails with its own syntax error; for a map or sequence
// the cursor stays on the opening bracket.
std::string Lexer::describe_value() {
    const char c = peek();
    switch (c) {
        case '"': {
            std::string s;
            read_string(s);
            return "string \"" + s + "\"";
        }
        case 't': read_literal("true"); return "boolean `true`";
        case 'f': read_literal("false"); return "boolean `false`";
        case 'n': read_literal("null"); return "null";
        case '{': return "map";
        case '[': return "sequence";
        default: {
            if (c == '-' || (c >= '0' && c <= '9')) {
                bool integral = false;
                const std::string_view n = read_number(integral);
                return (integral ? "integer `" : "floating point `") + std::string(n) + "`";
            }
            if (c == '\0' && pos_ >= text_.size()) fail("EOF while parsing a value");
            fail("expected value");
        }
    }
}

std::string invalid_type(std::string_view found, std::string_view expected) {
    return "invalid type: " + std::string(found) + ", expected " + std::string(expected);
}

std::string error_with_position(std::string_view text, const ReadFailure& failure) {
    // A position past the end is clamped, so the scan below stays within the text.
    const std::size_t at = failure.position < text.size() ? failure.position : text.size();
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < at; ++i) {
        if (text[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    return failure.message + " at line " + std::to_string(line) + " column " + std::to_string(at - line_start);
}

}  // namespace vantrel::net::json_detail
