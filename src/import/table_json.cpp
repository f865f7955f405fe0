/*
 * Builds a table's JSON text as the reader delivers it, the header row first and then row after
 * row into one growing string. The header call clears the state of an earlier table and opens the
 * array that later rows extend. A refused row may leave half an array behind, so the text is
 * usable only if no call returned false.
 */
#include "import/table_json.hpp"

#include "json_string.hpp"

namespace vantrel::import {

namespace {

bool append_array(std::string& out, std::span<const std::string_view> cells) {
    out.push_back('[');
    bool first = true;
    for (std::string_view cell : cells) {
        if (!first) out.push_back(',');
        first = false;
        // The table is stored exactly as read or not at all: ill-formed text is refused.
        if (!append_json_string(out, cell, IllFormedText::refuse)) return false;
    }
    out.push_back(']');
    return true;
}

}  // namespace

std::string stored_text_limit_error() {
    return "File is too large to import: an import holds at most " + std::to_string(kMaxStoredText) +
           " bytes of text";
}

bool TableJsonWriter::on_headers(std::span<const std::string_view> headers) {
    columns_.clear();
    // Sized once: a header row can be as wide as a sheet, each name long.
    std::size_t size = 2;
    // Three bytes a name cover two quotes and a comma: id and sum reserve 2 + 5 + 6 = 13 bytes for
    // 12 written. Escapes may still make it grow.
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
    // The added byte is the closing bracket still to come, so a finished text of exactly max_text_
    // bytes passes.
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
