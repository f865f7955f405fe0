#pragma once
// The shared strings, the cell formats that show dates, and the first sheet's cells of an xlsx
// workbook.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "import/sheet_cells.hpp"
#include "import/workbook_xml.hpp"

namespace vantrel::import::workbook {

class SharedStringsHandler final : public XmlHandler {
public:
    explicit SharedStringsHandler(std::size_t max_items) : max_items_(max_items) {}

    void start(std::string_view name, const XML_Char** attrs) override;
    void end(std::string_view name) override;
    void text(std::string_view s) override;

    std::size_t size() const { return ends_.size(); }
    std::string_view at(std::size_t i) const {
        const std::uint32_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(text_).substr(begin, ends_[i] - begin);
    }

private:
    std::string text_;
    // Where each item's text ends in text_; it starts where the one before ends (text outside
    // an item is never kept).
    std::vector<std::uint32_t> ends_;
    std::size_t start_ = 0, max_items_;
    bool in_item_ = false, in_text_ = false;
    int phonetic_depth_ = 0;
};

// Whether a number format shows a date: the built-in date and date-time formats, or a format
// code with a day, month or year part outside quoted text, escapes and [colour] or [$-locale]
// brackets. A code of only hours, minutes and seconds is a time of day, not a date.
bool date_format_id(std::uint64_t id);
// Real codes run to a few dozen characters; a longer one than this is refused like an overlong
// list.
inline constexpr std::size_t kMaxFormatCodeChars = 1024;
bool date_format_code(std::string_view code);

// Which cell formats (the `s` index of a cell, into cellXfs) show a date. The number formats
// come first in the part (numFmts before cellXfs); they are sorted once when the cell formats
// begin, so each cell format finds its number format in logarithmic time. Both lists count
// against the limit of listed entries: a few bytes of compressed XML repeat an entry millions of
// times.
class StylesHandler final : public XmlHandler {
public:
    explicit StylesHandler(std::size_t max_entries) : max_entries_(max_entries) {}

    void start(std::string_view name, const XML_Char** attrs) override;
    void end(std::string_view name) override;

    // By cell format index: whether a number in that format is a date.
    std::vector<bool> date_formats;

private:
    struct NumberFormat {
        std::uint64_t id;
        bool date;
    };

    // By id, one entry each; where an id is defined twice the later definition counts.
    void sort_formats();
    bool shows_date(std::uint64_t id) const;

    std::vector<NumberFormat> custom_formats_;
    std::size_t max_entries_, number_formats_ = 0;
    bool in_number_formats_ = false, in_cell_formats_ = false, formats_sorted_ = false;
};

// Streams the sheet part into `cells`: rows as they come, or the whole sheet held. Empty on
// success, else the text that stopped it.
std::string parse_sheet(const Archive& archive, const std::string& part, std::size_t limit,
                        const SharedStringsHandler& strings, const std::vector<bool>& date_formats, SheetRows& cells);
std::string parse_sheet(const Archive& archive, const std::string& part, std::size_t limit,
                        const SharedStringsHandler& strings, const std::vector<bool>& date_formats, SheetCells& cells);

// Whether the sheet part stores a cell with text, read only up to the first such cell. A part
// that is missing or cannot be read holds none.
bool sheet_holds_value(const Archive& archive, const std::string& part, std::size_t limit,
                       const SharedStringsHandler& strings);

// "Failed to read sheet '{}': {}".
std::string sheet_error(std::string_view sheet, std::string_view text);

}  // namespace vantrel::import::workbook
