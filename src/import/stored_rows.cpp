#include "import/stored_rows.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "utf8.hpp"

namespace vantrel::import {

namespace {

// Bytes that end a plain run inside a string: the closing quote, an escape, a control character.
constexpr std::array<bool, 256> kStringStop = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 0x20; ++c) t[c] = true;
    t['"'] = true;
    t['\\'] = true;
    return t;
}();

bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

bool TextInMemory::read(char* out, std::size_t size, std::size_t& got) {
    got = std::min(size, text_.size());
    std::memcpy(out, text_.data(), got);
    text_.remove_prefix(got);
    return true;
}

StoredRowCursor::StoredRowCursor(TextSource& source, std::size_t block)
    : source_(source), buffer_(std::max<std::size_t>(block, 16)) {}

bool StoredRowCursor::fill() {
    if (eof_) return false;
    offset_ += size_;
    at_ = size_ = 0;
    std::size_t got = 0;
    if (!source_.read(buffer_.data(), buffer_.size(), got)) {
        source_failed_ = true;
        eof_ = true;
        return false;
    }
    if (got == 0) {
        eof_ = true;
        return false;
    }
    size_ = got;
    return true;
}

int StoredRowCursor::peek() {
    if (at_ == size_ && !fill()) return -1;
    return static_cast<unsigned char>(buffer_[at_]);
}

void StoredRowCursor::skip_space() {
    for (;;) {
        while (at_ < size_ && is_space(static_cast<unsigned char>(buffer_[at_]))) ++at_;
        if (at_ < size_ || !fill()) return;
    }
}

bool StoredRowCursor::expect(char c) {
    if (peek() != static_cast<unsigned char>(c)) return false;
    ++at_;
    return true;
}

StoredRowCursor::Next StoredRowCursor::fail(std::string what) {
    faulted_ = true;
    if (source_failed_) {
        error_ = source_.error();
    } else {
        error_ = what + " at byte " + std::to_string(offset_ + at_);
    }
    return Next::fault;
}

bool StoredRowCursor::read_hex4(std::uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
        const int c = peek();
        std::uint32_t digit;
        if (c >= '0' && c <= '9') digit = static_cast<std::uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f') digit = static_cast<std::uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') digit = static_cast<std::uint32_t>(c - 'A' + 10);
        else return false;
        value = value * 16 + digit;
        ++at_;
    }
    return true;
}

// After the backslash.
bool StoredRowCursor::read_escape(std::string& out) {
    const int c = peek();
    if (c < 0) return false;
    ++at_;
    switch (c) {
    case '"': out.push_back('"'); return true;
    case '\\': out.push_back('\\'); return true;
    case '/': out.push_back('/'); return true;
    case 'b': out.push_back('\b'); return true;
    case 'f': out.push_back('\f'); return true;
    case 'n': out.push_back('\n'); return true;
    case 'r': out.push_back('\r'); return true;
    case 't': out.push_back('\t'); return true;
    case 'u': {
        std::uint32_t cp = 0;
        if (!read_hex4(cp)) return false;
        if (cp >= 0xDC00 && cp <= 0xDFFF) return false;  // a low surrogate with no high one
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            std::uint32_t low = 0;
            if (!expect('\\') || !expect('u') || !read_hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        append_utf8(out, cp);
        return true;
    }
    default: return false;
    }
}

// After the opening quote; through the closing one.
bool StoredRowCursor::read_string(std::string& out) {
    out.clear();
    for (;;) {
        if (at_ == size_ && !fill()) return false;
        const char* run = buffer_.data() + at_;
        const char* const end = buffer_.data() + size_;
        const char* p = run;
        while (p < end && !kStringStop[static_cast<unsigned char>(*p)]) ++p;
        out.append(run, static_cast<std::size_t>(p - run));
        at_ = static_cast<std::size_t>(p - buffer_.data());
        if (p == end) continue;
        const char c = *p;
        ++at_;
        if (c == '"') return is_valid_utf8(out);
        if (c != '\\' || !read_escape(out)) return false;  // a raw control character, or a bad escape
    }
}

StoredRowCursor::Next StoredRowCursor::next(std::vector<std::string>& cells) {
    if (faulted_) return Next::fault;
    if (closed_) return Next::end;
    if (!started_) {
        started_ = true;
        // A byte-order mark may open the text.
        if (peek() == 0xEF) {
            ++at_;
            if (!expect('\xBB') || !expect('\xBF')) return fail("broken byte-order mark");
        }
        skip_space();
        if (!expect('[')) return fail("expected '['");
        skip_space();
        if (expect(']')) {
            closed_ = true;
            return Next::end;
        }
    } else {
        skip_space();
        if (expect(']')) {
            closed_ = true;
            return Next::end;
        }
        if (!expect(',')) return fail("expected ',' or ']'");
        skip_space();
    }

    if (!expect('[')) return fail("expected a row");
    std::size_t count = 0;
    skip_space();
    if (!expect(']')) {
        for (;;) {
            if (!expect('"')) return fail("expected a string");
            if (count == cells.size()) cells.emplace_back();
            if (!read_string(cells[count])) return fail("malformed string");
            ++count;
            skip_space();
            if (expect(']')) break;
            if (!expect(',')) return fail("expected ',' or ']'");
            skip_space();
        }
    }
    cells.resize(count);
    return Next::row;
}

bool StoredRowCursor::finish() {
    std::vector<std::string> row;
    Next n;
    while ((n = next(row)) == Next::row) {
    }
    if (n == Next::fault) return false;
    skip_space();
    // The JSON reader takes a NUL byte for the end of its input.
    if (peek() > 0) {
        fail("text after the rows");
        return false;
    }
    if (source_failed_) {
        fail("");
        return false;
    }
    return true;
}

std::vector<std::vector<std::string>> read_stored_rows(TextSource& source, std::size_t limit) {
    StoredRowCursor cursor(source);
    return read_stored_rows(cursor, limit);
}

std::vector<std::vector<std::string>> read_stored_rows(StoredRowCursor& cursor, std::size_t limit) {
    std::vector<std::vector<std::string>> rows;
    while (rows.size() < limit) {
        std::vector<std::string> row;
        switch (cursor.next(row)) {
        case StoredRowCursor::Next::row: rows.push_back(std::move(row)); continue;
        case StoredRowCursor::Next::end: return rows;
        case StoredRowCursor::Next::fault: return {};
        }
    }
    return rows;
}

}  // namespace vantrel::import
