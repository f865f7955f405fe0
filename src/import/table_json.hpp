#pragma once
// The stored form of an imported table, written while the file is read: the headers and the rows
// as compact JSON arrays of strings, the row count and the first rows for the preview. Writing
// straight to JSON keeps one copy of a large table in memory instead of two.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "import/table.hpp"

namespace vantrel::import {

// The largest text the database stores in one column; a longer table could never be stored, so
// it is refused as soon as it gets there.
inline constexpr std::size_t kMaxStoredText = 1'000'000'000;

// The refusal of a table beyond that limit.
std::string stored_text_limit_error();

class TableJsonWriter final : public TableSink {
public:
    explicit TableJsonWriter(std::size_t max_text = kMaxStoredText, std::size_t sample_size = 5)
        : max_text_(max_text), sample_size_(sample_size) {}

    bool on_headers(std::span<const std::string_view> headers) override;
    bool on_row(std::span<const std::string_view> cells) override;
    std::string error() const override { return error_; }

    // Valid once the reader has succeeded.
    const std::string& columns_json() const { return columns_; }
    // Closes the rows' array on first use.
    const std::string& rows_json();
    std::int64_t row_count() const { return rows_; }
    const std::vector<std::string>& headers() const { return headers_; }
    const std::vector<std::vector<std::string>>& sample() const { return sample_; }

    // Gives the rows' text away (it may be hundreds of megabytes).
    std::string take_rows_json() {
        rows_json();
        return std::move(data_);
    }

private:
    std::string columns_, data_;
    std::vector<std::string> headers_;
    std::vector<std::vector<std::string>> sample_;
    std::int64_t rows_ = 0;
    bool closed_ = false;
    std::size_t max_text_, sample_size_;
    std::string error_;
};

}  // namespace vantrel::import
