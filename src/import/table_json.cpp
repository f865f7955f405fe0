#include "import/table_json.hpp"

#include <array>

#include "utf8.hpp"

namespace vantrel::import {

namespace {

constexpr std::array<bool, 256> kNeedsEscape = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 0x20; ++c) t[c] = true;
    t['"'] = true;
    t['\\'] = true;
    return t;
}();

bool append_array(std::string& out, std::span<const std::string_view> cells) {
    out.push_back('[');
    bool first = true;
    for (std::string_view cell : cells) {
        if (!first) out.push_back(',');
        first = false;
        if (!append_json_string(out, cell)) return false;
    }
    out.push_back(']');
    return true;
}

}  // namespace

bool append_json_string(std::string& out, std::string_view text) {
    if (!is_valid_utf8(text)) return false;
    out.push_back('"');
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const char* run = p;
        while (p < end && !kNeedsEscape[static_cast<unsigned char>(*p)]) ++p;
        out.append(run, static_cast<std::size_t>(p - run));
        if (p == end) break;
        const unsigned char c = static_cast<unsigned char>(*p++);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: {
            static constexpr char hex[] = "0123456789abcdef";
            out += "\\u00";
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0xF]);
        }
        }
    }
    out.push_back('"');
    return true;
}

std::string stored_text_limit_error() {
    return "File is too large to import: an import holds at most " + std::to_string(kMaxStoredText) +
           " bytes of text";
}

bool TableJsonWriter::on_headers(std::span<const std::string_view> headers) {
    columns_.clear();
    // Sized once: a header row can be as wide as a sheet, each name long.
    std::size_t size = 2;
    for (std::string_view h : headers) size += h.size() + 3;
    columns_.reserve(size);
    if (!append_array(columns_, headers)) {
        error_ = "Failed to serialize columns: invalid UTF-8 in a column name";
        return false;
    }
    headers_.assign(headers.begin(), headers.end());
    data_.assign("[");
    sample_.clear();
    rows_ = 0;
    closed_ = false;
    return true;
}

bool TableJsonWriter::on_row(std::span<const std::string_view> cells) {
    if (rows_ > 0) data_.push_back(',');
    if (!append_array(data_, cells)) {
        error_ = "Failed to serialize data: invalid UTF-8 in a cell";
        return false;
    }
    if (data_.size() + 1 > max_text_) {
        error_ = stored_text_limit_error();
        return false;
    }
    if (sample_.size() < sample_size_) sample_.emplace_back(cells.begin(), cells.end());
    ++rows_;
    return true;
}

const std::string& TableJsonWriter::rows_json() {
    if (!closed_) {
        data_.push_back(']');
        closed_ = true;
    }
    return data_;
}

}  // namespace vantrel::import
