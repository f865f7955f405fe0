/*
 * Turns the XML events of an xlsx workbook's shared strings, styles and sheet parts into placed
 * cell texts. The strings and the styles have to be parsed before a sheet, because sheet cells
 * refer to both by index and the sheet handler looks them up as each cell closes. One handler
 * template serves the streaming rows, the whole held sheet and the probe for a first value; they
 * differ in what their add() does. A handler reports trouble by setting `failure`, which ends the
 * parse and becomes its result, and a receiver that refuses a cell stops the parse the same way.
 */
#include "import/workbook_sheet.hpp"

#include <algorithm>
#include <charconv>

#include "import/cell_text.hpp"

namespace vantrel::import::workbook {

void SharedStringsHandler::start(std::string_view name, const XML_Char**) {
    if (name == "si") {
        // ends_ counts finished items, so exactly max_items_ strings fit and the next opening tag
        // fails.
        if (ends_.size() == max_items_) {
            failure = "more than " + std::to_string(max_items_) + " shared strings";
            return;
        }
        in_item_ = true;
        // Text met outside an item (only in a malformed table) is no part of the next one.
        text_.resize(ends_.empty() ? 0 : ends_.back());
        // Marks where this item begins, so that text() measures the length of one string and not
        // of the whole table.
        start_ = text_.size();
    } else if (name == "rPh") {
        ++phonetic_depth_;  // phonetic guides are not part of the cell's text
    } else if (name == "t" && in_item_ && phonetic_depth_ == 0) {
        in_text_ = true;
    }
}

void SharedStringsHandler::end(std::string_view name) {
    if (name == "t") {
        in_text_ = false;
    } else if (name == "rPh") {
        if (phonetic_depth_ > 0) --phonetic_depth_;
    } else if (name == "si" && in_item_) {
        in_item_ = false;
        // An item without text is recorded too, since cells count items by position: "ab", "" and
        // "c" give ends 2, 2, 3, and at(1) is the empty string.
        ends_.push_back(static_cast<std::uint32_t>(text_.size()));
    }
}

void SharedStringsHandler::text(std::string_view s) {
    if (!in_text_) return;
    // One string can arrive in several pieces or rich text runs, so the limit applies to what the
    // item has gathered plus the new piece.
    if (text_.size() - start_ + s.size() > kMaxCellBytes) {
        failure = "shared string " + std::to_string(ends_.size()) + " holds more than " +
                  std::to_string(kMaxCellBytes) + " bytes";
        return;
    }
    // Offsets are 32-bit (the table of a hundred million strings stays small); no member
    // inflates that far.
    if (text_.size() + s.size() > UINT32_MAX) {
        failure = "shared strings too large";
        return;
    }
    text_.append(s);
}

// An id outside these ranges is not settled here; shows_date then looks for a format code the
// workbook defines under it.
bool date_format_id(std::uint64_t id) { return (id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58); }

// Scans the first section for a day, month or year letter. "yyyy-mm" is a date at its first "y",
// "mmm" at its first "m", while "mm:ss" is not, because its "s" makes the "m" minutes. "[h]:mm" is
// no date either: the search for hours also looks inside brackets.
bool date_format_code(std::string_view code) {
    // Hours or seconds anywhere make an "m" minutes; looked for once, not at every "m", so a
    // code costs time in proportion to its length.
    const bool time_of_day = code.find_first_of("hHsS") != code.npos;
    bool quoted = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (quoted) {
            quoted = c != '"';
        } else if (c == '"') {
            quoted = true;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;  // the next character is shown as it is (or is padding)
        } else if (c == '[') {
            // Skips the bracket whole, so the letters of a colour or locale are not taken for date
            // parts; a bracket left open makes the code no date.
            const auto close = code.find(']', i);
            if (close == code.npos) return false;
            i = close;
        } else if (c == ';') {
            return false;  // only the first section (positive numbers) says what a date cell shows
        } else {
            // Setting this bit folds upper case onto lower case; "D", "M" and "Y" are the only
            // other characters that land on the letters compared here.
            const char lower = static_cast<char>(c | 0x20);
            if (lower == 'd' || lower == 'y') return true;
            // "m" is a month unless it stands between hours and seconds; with a d or y it is
            // settled above, and alone (m/s without h) it is taken for minutes.
            if (lower == 'm' && !time_of_day) return true;
        }
    }
    return false;
}

namespace {

// Characters of UTF-8 text: every byte that does not continue a character.
std::size_t utf8_length(std::string_view s) {
    return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Accepts digits alone, over the whole text: a sign, a space, an empty text or a value beyond 64
// bits is false. `out` may be written even then ("12a" leaves 12), so use it only after true.
bool parse_uint(std::string_view s, std::uint64_t& out) {
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc{} && r.ptr == s.data() + s.size() && !s.empty();
}

}  // namespace

void StylesHandler::start(std::string_view name, const XML_Char** attrs) {
    if (name == "numFmts") {
        in_number_formats_ = true;
    } else if (name == "numFmt" && in_number_formats_ && !formats_sorted_) {
        // Every entry counts against the limit, including those dropped below for a missing or
        // unreadable id.
        if (!within_limit(++number_formats_, max_entries_, "number formats")) return;
        const char* id = attribute(attrs, "numFmtId");
        const char* code = attribute(attrs, "formatCode");
        if (code && utf8_length(code) > kMaxFormatCodeChars) {
            failure = "the workbook lists a number format longer than " + std::to_string(kMaxFormatCodeChars) +
                      " characters";
            return;
        }
        std::uint64_t n = 0;
        // The code is judged once here and only the answer kept, so the format's text need not be
        // stored.
        if (id && code && parse_uint(id, n)) custom_formats_.push_back({n, date_format_code(code)});
    } else if (name == "cellXfs") {
        in_cell_formats_ = true;
        // Has to happen before the first xf, because shows_date searches the list by halving and
        // relies on sorted, unique ids.
        sort_formats();
    } else if (name == "xf" && in_cell_formats_) {
        // xf elements outside cellXfs are passed over by the flag above; counting them would shift
        // the indexes that cells use.
        if (!within_limit(date_formats.size() + 1, max_entries_, "cell formats")) return;
        const char* id = attribute(attrs, "numFmtId");
        std::uint64_t n = 0;
        // Each xf adds one entry, false where its id is missing or unreadable, so that positions
        // keep matching the cells' `s` values.
        date_formats.push_back(id && parse_uint(id, n) && shows_date(n));
    }
}

void StylesHandler::end(std::string_view name) {
    if (name == "cellXfs") in_cell_formats_ = false;
    if (name == "numFmts") in_number_formats_ = false;
}

void StylesHandler::sort_formats() {
    if (formats_sorted_) return;
    formats_sorted_ = true;
    // The stable sort keeps equal ids in document order, which lets the loop below overwrite the
    // earlier with the later: 170, 164 (date), 164 (no date) becomes 164 (no date), 170.
    std::stable_sort(custom_formats_.begin(), custom_formats_.end(),
                     [](const NumberFormat& a, const NumberFormat& b) { return a.id < b.id; });
    std::vector<NumberFormat> unique;
    unique.reserve(custom_formats_.size());
    for (const NumberFormat& f : custom_formats_) {
        if (!unique.empty() && unique.back().id == f.id) unique.back() = f;
        else unique.push_back(f);
    }
    custom_formats_ = std::move(unique);
}

bool StylesHandler::shows_date(std::uint64_t id) const {
    // The built-in ids are asked first, so a custom code under id 14 cannot make it anything but a
    // date.
    if (date_format_id(id)) return true;
    const auto it = std::lower_bound(custom_formats_.begin(), custom_formats_.end(), id,
                                     [](const NumberFormat& f, std::uint64_t n) { return f.id < n; });
    return it != custom_formats_.end() && it->id == id && it->date;
}

namespace {

// Parses "BC12" into 0-based column and row; false for anything else.
bool parse_cell_reference(std::string_view ref, std::uint32_t& row, std::uint32_t& column) {
    std::size_t i = 0;
    // Letters are base-26 digits running from 1 to 26: "BC12" gives 2 * 26 + 3 = 55, so column 54,
    // and row 11. At most four letters are taken; a fifth is refused by the digit loop.
    std::uint64_t col = 0;
    while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z' && i < 4) col = col * 26 + static_cast<unsigned>(ref[i++] - 'A' + 1);
    if (i == 0 || i == ref.size()) return false;
    std::uint64_t r = 0;
    for (std::size_t k = i; k < ref.size(); ++k) {
        // Eight digits at most, so a long run of digits cannot overflow before the range check.
        if (ref[k] < '0' || ref[k] > '9' || k - i >= 8) return false;
        r = r * 10 + static_cast<unsigned>(ref[k] - '0');
    }
    // Row 0 does not exist in a reference, and refusing it keeps r - 1 from wrapping. The outputs
    // are written only on success.
    if (r == 0 || col > kMaxSheetColumns || r > kMaxSheetRows) return false;
    row = static_cast<std::uint32_t>(r - 1);
    column = static_cast<std::uint32_t>(col - 1);
    return true;
}

// `Cells` is `SheetRows` (streaming) or `SheetCells` (the whole sheet held).
template <class Cells>
class SheetHandler final : public XmlHandler {
public:
    // Keeps references, so the strings, the formats and the receiver must outlive the handler.
    SheetHandler(const SharedStringsHandler& strings, const std::vector<bool>& date_formats, Cells& cells)
        : strings_(strings), date_formats_(date_formats), cells_(cells) {}

    void start(std::string_view name, const XML_Char** attrs) override {
        if (name == "c") {
            in_cell_ = true;
            has_value_ = false;
            value_.clear();
            // A cell without a type is a number.
            type_.assign(attribute(attrs, "t") ? attribute(attrs, "t") : "n");
            std::uint64_t format = 0;
            const char* style = attribute(attrs, "s");
            // A style that is missing, unreadable or beyond the list leaves the cell a plain
            // number; it is no error.
            date_style_ = style && parse_uint(style, format) && format < date_formats_.size() && date_formats_[format];
            const char* ref = attribute(attrs, "r");
            if (ref) {
                // A cell's own reference decides its place, even where it names another row than
                // the row element around it.
                if (!parse_cell_reference(ref, cell_row_, cell_column_)) {
                    failure = std::string("invalid cell reference '") + ref + "'";
                    return;
                }
            } else {
                // Without a reference the cell follows the one before it in the current row.
                cell_row_ = row_;
                cell_column_ = next_column_;
            }
        } else if (name == "v" && in_cell_) {
            in_value_ = true;
        } else if (name == "is" && in_cell_) {
            in_inline_ = true;
        } else if (name == "rPh") {
            ++phonetic_depth_;
        } else if (name == "t" && in_inline_ && phonetic_depth_ == 0) {
            // The runs of an inline rich text each open and close the value, and value_ gathers
            // them all.
            in_value_ = true;
        } else if (name == "row") {
            const char* r = attribute(attrs, "r");
            std::uint64_t number = 0;
            if (r) {
                if (!parse_uint(r, number) || number == 0 || number > kMaxSheetRows) {
                    failure = std::string("invalid row number '") + r + "'";
                    return;
                }
                row_ = static_cast<std::uint32_t>(number - 1);
            } else {
                // An unnumbered row follows the previous one; the first row of the sheet is row 0.
                row_ = seen_row_ ? row_ + 1 : 0;
            }
            seen_row_ = true;
            next_column_ = 0;
        }
    }

    void end(std::string_view name) override {
        if (name == "v") {
            // Set for an empty element too, so a string cell with an empty value is stored as
            // empty text, unlike a cell with no value element.
            if (in_value_) has_value_ = true;
            in_value_ = false;
        } else if (name == "t") {
            in_value_ = false;
        } else if (name == "rPh") {
            if (phonetic_depth_ > 0) --phonetic_depth_;
        } else if (name == "is") {
            if (in_inline_) has_value_ = true;
            in_inline_ = false;
        } else if (name == "c" && in_cell_) {
            in_cell_ = false;
            // Moves on for a cell without a value as well, so an unreferenced cell after a blank
            // A1 lands in B1.
            next_column_ = cell_column_ + 1;
            if (has_value_) store_cell();
        }
    }

    void text(std::string_view s) override {
        if (!in_value_) return;
        if (value_.size() + s.size() > kMaxCellBytes) {
            failure = too_long_cell_text(cell_row_, cell_column_);
            return;
        }
        value_.append(s);
    }

private:
    void store_cell() {
        std::string_view text;
        // Declared outside the branches because `text` may view it until store() at the end.
        std::string owned;
        if (type_ == "s") {
            std::uint64_t index = 0;
            // An index equal to the table's size is already out of range, and so is any index when
            // the workbook has no shared strings.
            if (!parse_uint(value_, index) || index >= strings_.size()) {
                failure = "shared string index '" + value_ + "' out of range";
                return;
            }
            text = strings_.at(index);
        } else if (type_ == "str" || type_ == "inlineStr" || type_ == "d") {
            text = value_;
        } else if (type_ == "b") {
            text = value_ == "0" ? "false" : "true";
        } else if (type_ == "e") {
            const auto kind = cell_error_from_code(value_);
            // An error code that is not recognised is kept as the file spells it.
            owned = kind ? cell_to_text(*kind) : value_;
            text = owned;
        } else {
            if (value_.empty()) return;  // a number cell with no number stores nothing
            // Text that already passes is_number_text goes through unchanged; other spellings are
            // parsed and written anew by number_text. The date flag is handed on in these two
            // number branches alone.
            if (is_number_text(value_)) {
                store(value_, date_style_);
                return;
            }
            double number = 0.0;
            const auto r = std::from_chars(value_.data(), value_.data() + value_.size(), number);
            if (r.ec != std::errc{} || r.ptr != value_.data() + value_.size()) {
                // The message quotes at most 64 bytes, as the value itself may be as long as a
                // cell is allowed to be.
                failure = "invalid number '" + value_.substr(0, 64) + "'";
                return;
            }
            owned = number_text(number);
            store(owned, date_style_);
            return;
        }
        store(text);
    }

    void store(std::string_view text, bool date = false) {
        if (!cells_.add(cell_row_, cell_column_, text, date)) failure = cells_.problem();
    }

    const SharedStringsHandler& strings_;
    const std::vector<bool>& date_formats_;
    Cells& cells_;
    bool date_style_ = false;
    std::string type_, value_;
    // row_ and next_column_ follow the stream and place unreferenced cells; cell_row_ and
    // cell_column_ are where the open cell goes.
    std::uint32_t row_ = 0, next_column_ = 0, cell_row_ = 0, cell_column_ = 0;
    bool seen_row_ = false, in_cell_ = false, in_value_ = false, in_inline_ = false, has_value_ = false;
    int phonetic_depth_ = 0;
};

template <class Cells>
std::string parse_sheet_into(const Archive& archive, const std::string& part, std::size_t limit,
                             const SharedStringsHandler& strings, const std::vector<bool>& date_formats, Cells& cells) {
    // Each pass gets a new handler, so reading a sheet a second time starts with no state from the
    // first.
    SheetHandler<Cells> handler(strings, date_formats, cells);
    return archive.parse(part, handler, limit);
}

// Takes no cell: the first one with text stops the parse, so a look into another sheet reads only
// as far as its first value.
class FirstValue {
public:
    // Tells a stop at a value from a real parse error, since both come back from the parse as
    // text.
    static constexpr std::string_view kFound = "a value";
    // Returning false for the first non-empty text makes the handler fail with kFound; empty texts
    // are passed over.
    bool add(std::uint32_t, std::uint32_t, std::string_view text, bool) { return text.empty(); }
    std::string problem() const { return std::string(kFound); }
};

}  // namespace

bool sheet_holds_value(const Archive& archive, const std::string& part, std::size_t limit,
                       const SharedStringsHandler& strings) {
    if (!archive.has(part)) return false;
    FirstValue first;
    // The probe ignores the date flag, so an empty list of formats does.
    const std::vector<bool> no_dates;
    return parse_sheet_into(archive, part, limit, strings, no_dates, first) == FirstValue::kFound;
}

std::string parse_sheet(const Archive& archive, const std::string& part, std::size_t limit,
                        const SharedStringsHandler& strings, const std::vector<bool>& date_formats, SheetRows& cells) {
    return parse_sheet_into(archive, part, limit, strings, date_formats, cells);
}

std::string parse_sheet(const Archive& archive, const std::string& part, std::size_t limit,
                        const SharedStringsHandler& strings, const std::vector<bool>& date_formats, SheetCells& cells) {
    return parse_sheet_into(archive, part, limit, strings, date_formats, cells);
}

std::string sheet_error(std::string_view sheet, std::string_view text) {
    return "Failed to read sheet '" + std::string(sheet) + "': " + std::string(text);
}

}  // namespace vantrel::import::workbook
