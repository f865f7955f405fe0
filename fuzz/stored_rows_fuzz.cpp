// Any bytes as a stored import's rows: the cursor must read exactly what the JSON reader reads
// (the same rows, or none when the text is not an array of arrays of strings), in any block size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "import/stored_rows.hpp"

namespace {

using Rows = std::vector<std::vector<std::string>>;

std::optional<Rows> by_json_reader(const std::string& text) {
    const auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (!parsed.is_array()) return std::nullopt;
    Rows rows;
    for (const auto& row : parsed) {
        if (!row.is_array()) return std::nullopt;
        auto& cells = rows.emplace_back();
        for (const auto& cell : row) {
            if (!cell.is_string()) return std::nullopt;
            cells.push_back(cell.get<std::string>());
        }
    }
    return rows;
}

std::optional<Rows> by_cursor(const std::string& text, std::size_t block) {
    vantrel::import::TextInMemory source(text);
    vantrel::import::StoredRowCursor cursor(source, block);
    Rows rows;
    std::vector<std::string> row;
    using Next = vantrel::import::StoredRowCursor::Next;
    Next next;
    while ((next = cursor.next(row)) == Next::row) rows.push_back(row);
    if (next == Next::fault || !cursor.finish()) return std::nullopt;
    return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto expected = by_json_reader(text);
    if (by_cursor(text, 16) != expected || by_cursor(text, 4096) != expected) std::abort();
    return 0;
}
