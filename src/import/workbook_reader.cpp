#include "import/workbook_reader.hpp"

#include <expat.h>
#include <fcntl.h>
#include <freexl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "import/cell_text.hpp"
#include "import/import_formats.hpp"
#include "import/input_file.hpp"
#include "import/sheet_cells.hpp"

namespace vantrel::import {

namespace {

// ---------------------------------------------------------------------------------------------
// Streaming XML over one archive member
// ---------------------------------------------------------------------------------------------

// Names are matched on their local part (after any "prefix:"), so that prefixed and unprefixed
// writers read the same. The parser does no namespace processing: expanding every name to its
// namespace's URI cost more than the rest of the reading, and the URIs were never looked at.
std::string_view local_name(const XML_Char* name) {
    std::string_view s(name);
    const auto colon = s.rfind(':');
    return colon == std::string_view::npos ? s : s.substr(colon + 1);
}

const XML_Char* attribute(const XML_Char** attrs, std::string_view local) {
    for (; attrs && attrs[0]; attrs += 2) {
        const std::string_view name(attrs[0]);
        if (name.starts_with("xmlns") && (name.size() == 5 || name[5] == ':')) continue;  // declarations
        if (local_name(attrs[0]) == local) return attrs[1];
    }
    return nullptr;
}

class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    virtual void start(std::string_view name, const XML_Char** attrs) = 0;
    virtual void end(std::string_view name) = 0;
    virtual void text(std::string_view) {}
    // Set by a handler that meets content it cannot accept; parsing stops there.
    std::string failure;
};

struct ParseContext {
    XML_Parser parser;
    XmlHandler* handler;
};

void XMLCALL on_start(void* data, const XML_Char* name, const XML_Char** attrs) {
    auto* ctx = static_cast<ParseContext*>(data);
    ctx->handler->start(local_name(name), attrs);
    if (!ctx->handler->failure.empty()) XML_StopParser(ctx->parser, XML_FALSE);
}
void XMLCALL on_end(void* data, const XML_Char* name) {
    auto* ctx = static_cast<ParseContext*>(data);
    ctx->handler->end(local_name(name));
    if (!ctx->handler->failure.empty()) XML_StopParser(ctx->parser, XML_FALSE);
}
void XMLCALL on_text(void* data, const XML_Char* s, int len) {
    auto* ctx = static_cast<ParseContext*>(data);
    ctx->handler->text(std::string_view(s, static_cast<std::size_t>(len)));
    if (!ctx->handler->failure.empty()) XML_StopParser(ctx->parser, XML_FALSE);
}
// Workbook parts never declare a document type; refusing one shuts out entity expansion and
// external entities altogether.
void XMLCALL on_doctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    auto* ctx = static_cast<ParseContext*>(data);
    ctx->handler->failure = "document type declarations are not allowed";
    XML_StopParser(ctx->parser, XML_FALSE);
}

class Archive {
public:
    // Opens the zip archive; an empty `error` on success.
    // Reads the archive through its own copy of `fd`, which stays the caller's.
    explicit Archive(int fd) {
        const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (own < 0) {
            error = std::strerror(errno);
            return;
        }
        int code = 0;
        zip_ = zip_fdopen(own, ZIP_RDONLY | ZIP_CHECKCONS, &code);
        if (!zip_) {
            ::close(own);  // still ours when the archive did not open
            zip_error_t e;
            zip_error_init_with_code(&e, code);
            error = zip_error_strerror(&e);
            zip_error_fini(&e);
        }
    }
    ~Archive() {
        if (zip_) zip_discard(zip_);
    }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    bool has(const std::string& name) const { return zip_name_locate(zip_, name.c_str(), 0) >= 0; }

    // Streams the member through `handler`; inflates at most `limit` bytes. Empty on success.
    std::string parse(const std::string& name, XmlHandler& handler, std::size_t limit) const {
        const zip_int64_t index = zip_name_locate(zip_, name.c_str(), 0);
        if (index < 0) return "missing part " + name;
        std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen_index(zip_, static_cast<zip_uint64_t>(index), 0),
                                                               &zip_fclose);
        if (!file) return std::string(zip_strerror(zip_));
        std::unique_ptr<std::remove_pointer_t<XML_Parser>, void (*)(XML_Parser)> parser(
            XML_ParserCreate(nullptr), &XML_ParserFree);
        if (!parser) return "out of memory";
        ParseContext ctx{parser.get(), &handler};
        XML_SetUserData(parser.get(), &ctx);
        XML_SetElementHandler(parser.get(), on_start, on_end);
        XML_SetCharacterDataHandler(parser.get(), on_text);
        XML_SetStartDoctypeDeclHandler(parser.get(), on_doctype);
        XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

        std::vector<char> block(1 << 16);
        std::size_t total = 0;
        for (;;) {
            const zip_int64_t n = zip_fread(file.get(), block.data(), block.size());
            if (n < 0) return std::string(zip_file_strerror(file.get()));
            total += static_cast<std::size_t>(n);
            if (total > limit) return name + " inflates to more than " + std::to_string(limit) + " bytes";
            const bool last = n == 0;
            if (XML_Parse(parser.get(), block.data(), static_cast<int>(n), last ? XML_TRUE : XML_FALSE) !=
                XML_STATUS_OK) {
                if (!handler.failure.empty()) return handler.failure;
                char where[96];
                std::snprintf(where, sizeof where, " in %s at line %lu", name.c_str(),
                              static_cast<unsigned long>(XML_GetCurrentLineNumber(parser.get())));
                return std::string(XML_ErrorString(XML_GetErrorCode(parser.get()))) + where;
            }
            if (last) return {};
        }
    }

private:
    zip_t* zip_ = nullptr;

public:
    std::string error;
};

// ---------------------------------------------------------------------------------------------
// Workbook structure: relationships and the sheet list
// ---------------------------------------------------------------------------------------------

std::string too_many_entries(std::size_t limit, std::string_view what) {
    return "the workbook lists more than " + std::to_string(limit) + " " + std::string(what);
}

bool ends_with(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// The targets of the relationships the reader follows: the workbook part from the package's
// relationships; the first sheet's part (by its relationship id) and the shared strings from the
// workbook's. Nothing else of a relationships part is kept.
class RelationshipsHandler final : public XmlHandler {
public:
    RelationshipsHandler(std::size_t max_entries, std::string sheet_id = {})
        : sheet_id_(std::move(sheet_id)), max_entries_(max_entries) {}

    void start(std::string_view name, const XML_Char** attrs) override {
        if (name != "Relationship") return;
        if (++count_ > max_entries_) {
            failure = too_many_entries(max_entries_, "relationships");
            return;
        }
        const char* id = attribute(attrs, "Id");
        const char* type = attribute(attrs, "Type");
        const char* target = attribute(attrs, "Target");
        if (!id || !type || !target) return;
        // Where a kind is listed twice, the last one counts.
        if (ends_with(type, "/officeDocument")) office_document.assign(target);
        if (ends_with(type, "/sharedStrings")) shared_strings.assign(target);
        if (ends_with(type, "/styles")) styles.assign(target);
        if (!sheet_id_.empty() && sheet_id_ == id && ends_with(type, "/worksheet")) worksheet.assign(target);
    }
    void end(std::string_view) override {}

    std::string office_document, shared_strings, styles, worksheet;

private:
    std::string sheet_id_;
    std::size_t max_entries_, count_ = 0;
};

// The workbook's first sheet entry (every entry counts, hidden or not); the others are counted
// and not kept.
class WorkbookHandler final : public XmlHandler {
public:
    explicit WorkbookHandler(std::size_t max_entries) : max_entries_(max_entries) {}

    void start(std::string_view name, const XML_Char** attrs) override {
        if (name != "sheet") return;
        if (++sheets_ > max_entries_) {
            failure = too_many_entries(max_entries_, "sheets");
            return;
        }
        if (sheets_ > 1) return;
        const char* sheet = attribute(attrs, "name");
        const char* rel = attribute(attrs, "id");
        first_name.assign(sheet ? sheet : "");
        first_relationship.assign(rel ? rel : "");
    }
    void end(std::string_view) override {}
    bool has_sheets() const { return sheets_ > 0; }

    std::string first_name, first_relationship;

private:
    std::size_t max_entries_, sheets_ = 0;
};

// Resolves a relationship target against the folder of the part that names it.
std::string resolve_part(std::string_view base_folder, std::string_view target) {
    std::string joined = target.starts_with('/') ? std::string(target.substr(1))
                                                 : std::string(base_folder) + std::string(target);
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= joined.size()) {
        std::size_t slash = joined.find('/', start);
        if (slash == std::string::npos) slash = joined.size();
        const std::string part = joined.substr(start, slash - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
    return out;
}

std::string folder_of(std::string_view part) {
    const auto slash = part.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(part.substr(0, slash + 1));
}

std::string rels_of(std::string_view part) {
    const auto slash = part.rfind('/');
    const std::string folder = slash == std::string_view::npos ? "" : std::string(part.substr(0, slash + 1));
    const std::string_view base = slash == std::string_view::npos ? part : part.substr(slash + 1);
    return folder + "_rels/" + std::string(base) + ".rels";
}

// ---------------------------------------------------------------------------------------------
// Shared strings and the sheet
// ---------------------------------------------------------------------------------------------

class SharedStringsHandler final : public XmlHandler {
public:
    explicit SharedStringsHandler(std::size_t max_items) : max_items_(max_items) {}

    void start(std::string_view name, const XML_Char**) override {
        if (name == "si") {
            if (ends_.size() == max_items_) {
                failure = "more than " + std::to_string(max_items_) + " shared strings";
                return;
            }
            in_item_ = true;
            // Text met outside an item (only in a malformed table) is no part of the next one.
            text_.resize(ends_.empty() ? 0 : ends_.back());
            start_ = text_.size();
        } else if (name == "rPh") {
            ++phonetic_depth_;  // phonetic guides are not part of the cell's text
        } else if (name == "t" && in_item_ && phonetic_depth_ == 0) {
            in_text_ = true;
        }
    }
    void end(std::string_view name) override {
        if (name == "t") {
            in_text_ = false;
        } else if (name == "rPh") {
            if (phonetic_depth_ > 0) --phonetic_depth_;
        } else if (name == "si" && in_item_) {
            in_item_ = false;
            ends_.push_back(static_cast<std::uint32_t>(text_.size()));
        }
    }
    void text(std::string_view s) override {
        if (!in_text_) return;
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
bool date_format_id(std::uint64_t id) { return (id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58); }

bool date_format_code(std::string_view code) {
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
            const auto close = code.find(']', i);
            if (close == code.npos) return false;
            i = close;
        } else if (c == ';') {
            return false;  // only the first section (positive numbers) says what a date cell shows
        } else {
            const char lower = static_cast<char>(c | 0x20);
            if (lower == 'd' || lower == 'y') return true;
            // "m" is a month unless it stands between hours and seconds; with a d or y it is
            // settled above, and alone (m/s without h) it is taken for minutes.
            if (lower == 'm' && code.find_first_of("hHsS") == code.npos) return true;
        }
    }
    return false;
}

// Which cell formats (the `s` index of a cell, into cellXfs) show a date. The number formats
// come first in the part (numFmts before cellXfs); they are sorted once when the cell formats
// begin, so each cell format finds its number format in logarithmic time. Both lists count
// against the limit of listed entries: a few bytes of compressed XML repeat an entry millions of
// times.
class StylesHandler final : public XmlHandler {
public:
    explicit StylesHandler(std::size_t max_entries) : max_entries_(max_entries) {}

    void start(std::string_view name, const XML_Char** attrs) override {
        if (name == "numFmts") {
            in_number_formats_ = true;
        } else if (name == "numFmt" && in_number_formats_ && !formats_sorted_) {
            if (++number_formats_ > max_entries_) {
                failure = too_many_entries(max_entries_, "number formats");
                return;
            }
            const char* id = attribute(attrs, "numFmtId");
            const char* code = attribute(attrs, "formatCode");
            std::uint64_t n = 0;
            if (id && code && parse(id, n)) custom_formats_.push_back({n, date_format_code(code)});
        } else if (name == "cellXfs") {
            in_cell_formats_ = true;
            sort_formats();
        } else if (name == "xf" && in_cell_formats_) {
            if (date_formats.size() == max_entries_) {
                failure = too_many_entries(max_entries_, "cell formats");
                return;
            }
            const char* id = attribute(attrs, "numFmtId");
            std::uint64_t n = 0;
            date_formats.push_back(id && parse(id, n) && shows_date(n));
        }
    }
    void end(std::string_view name) override {
        if (name == "cellXfs") in_cell_formats_ = false;
        if (name == "numFmts") in_number_formats_ = false;
    }

    // By cell format index: whether a number in that format is a date.
    std::vector<bool> date_formats;

private:
    struct NumberFormat {
        std::uint64_t id;
        bool date;
    };

    static bool parse(std::string_view s, std::uint64_t& out) {
        const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
        return r.ec == std::errc{} && r.ptr == s.data() + s.size() && !s.empty();
    }
    // By id, one entry each; where an id is defined twice the later definition counts.
    void sort_formats() {
        if (formats_sorted_) return;
        formats_sorted_ = true;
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
    bool shows_date(std::uint64_t id) const {
        if (date_format_id(id)) return true;
        const auto it = std::lower_bound(custom_formats_.begin(), custom_formats_.end(), id,
                                         [](const NumberFormat& f, std::uint64_t n) { return f.id < n; });
        return it != custom_formats_.end() && it->id == id && it->date;
    }

    std::vector<NumberFormat> custom_formats_;
    std::size_t max_entries_, number_formats_ = 0;
    bool in_number_formats_ = false, in_cell_formats_ = false, formats_sorted_ = false;
};

// Parses "BC12" into 0-based column and row; false for anything else.
bool parse_cell_reference(std::string_view ref, std::uint32_t& row, std::uint32_t& column) {
    std::size_t i = 0;
    std::uint64_t col = 0;
    while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z' && i < 4) col = col * 26 + static_cast<unsigned>(ref[i++] - 'A' + 1);
    if (i == 0 || i == ref.size()) return false;
    std::uint64_t r = 0;
    for (std::size_t k = i; k < ref.size(); ++k) {
        if (ref[k] < '0' || ref[k] > '9' || k - i >= 8) return false;
        r = r * 10 + static_cast<unsigned>(ref[k] - '0');
    }
    if (r == 0 || col > kMaxSheetColumns || r > kMaxSheetRows) return false;
    row = static_cast<std::uint32_t>(r - 1);
    column = static_cast<std::uint32_t>(col - 1);
    return true;
}

bool parse_uint(std::string_view s, std::uint64_t& out) {
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc{} && r.ptr == s.data() + s.size() && !s.empty();
}

// `Cells` is `SheetRows` (streaming) or `SheetCells` (the whole sheet held).
template <class Cells>
class SheetHandler final : public XmlHandler {
public:
    SheetHandler(const SharedStringsHandler& strings, const std::vector<bool>& date_formats, Cells& cells)
        : strings_(strings), date_formats_(date_formats), cells_(cells) {}

    void start(std::string_view name, const XML_Char** attrs) override {
        if (name == "c") {
            in_cell_ = true;
            has_value_ = false;
            value_.clear();
            type_.assign(attribute(attrs, "t") ? attribute(attrs, "t") : "n");
            std::uint64_t format = 0;
            const char* style = attribute(attrs, "s");
            date_style_ = style && parse_uint(style, format) && format < date_formats_.size() && date_formats_[format];
            const char* ref = attribute(attrs, "r");
            if (ref) {
                if (!parse_cell_reference(ref, cell_row_, cell_column_)) {
                    failure = std::string("invalid cell reference '") + ref + "'";
                    return;
                }
            } else {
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
                row_ = seen_row_ ? row_ + 1 : 0;
            }
            seen_row_ = true;
            next_column_ = 0;
        }
    }

    void end(std::string_view name) override {
        if (name == "v") {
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
        std::string owned;
        if (type_ == "s") {
            std::uint64_t index = 0;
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
            owned = kind ? cell_to_text(*kind) : value_;
            text = owned;
        } else {
            if (value_.empty()) return;  // a number cell with no number stores nothing
            if (is_number_text(value_)) {
                store(value_, date_style_);
                return;
            }
            double number = 0.0;
            const auto r = std::from_chars(value_.data(), value_.data() + value_.size(), number);
            if (r.ec != std::errc{} || r.ptr != value_.data() + value_.size()) {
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
    std::uint32_t row_ = 0, next_column_ = 0, cell_row_ = 0, cell_column_ = 0;
    bool seen_row_ = false, in_cell_ = false, in_value_ = false, in_inline_ = false, has_value_ = false;
    int phonetic_depth_ = 0;
};

std::string sheet_error(std::string_view sheet, std::string_view text) {
    return "Failed to read sheet '" + std::string(sheet) + "': " + std::string(text);
}

// ---------------------------------------------------------------------------------------------
// xlsx
// ---------------------------------------------------------------------------------------------

struct Opened {
    bool ok = false;
    std::string error;  // the reader's text when the workbook could not be opened
};

// Reads an xlsx workbook. `opened` says whether it got past opening (for the trial order).
ReadStatus read_xlsx(int fd, TableSink& sink, const WorkbookLimits& limits, Opened& opened) {
    Archive archive(fd);
    if (!archive.error.empty()) {
        opened.error = archive.error;
        return ReadStatus::failure("Failed to open Excel file: " + archive.error);
    }
    auto open_failure = [&](std::string text) {
        opened.error = text;
        return ReadStatus::failure("Failed to open Excel file: " + text);
    };

    std::string workbook_part = "xl/workbook.xml";
    if (archive.has("_rels/.rels")) {
        RelationshipsHandler root(limits.max_listed_entries);
        if (auto e = archive.parse("_rels/.rels", root, limits.max_member_bytes); !e.empty()) return open_failure(e);
        if (!root.office_document.empty()) workbook_part = resolve_part("", root.office_document);
    }
    WorkbookHandler workbook(limits.max_listed_entries);
    if (auto e = archive.parse(workbook_part, workbook, limits.max_member_bytes); !e.empty()) return open_failure(e);
    RelationshipsHandler rels(limits.max_listed_entries, workbook.first_relationship);
    const std::string rels_part = rels_of(workbook_part);
    if (archive.has(rels_part)) {
        if (auto e = archive.parse(rels_part, rels, limits.max_member_bytes); !e.empty()) return open_failure(e);
    }
    opened.ok = true;

    if (!workbook.has_sheets()) return ReadStatus::failure("Excel file has no sheets");
    const std::string& first_name = workbook.first_name;

    const std::string folder = folder_of(workbook_part);
    const std::string sheet_part = rels.worksheet.empty() ? std::string() : resolve_part(folder, rels.worksheet);
    const std::string strings_part =
        rels.shared_strings.empty() ? std::string() : resolve_part(folder, rels.shared_strings);
    if (sheet_part.empty()) return ReadStatus::failure(sheet_error(first_name, "worksheet not found"));

    SharedStringsHandler strings(limits.max_shared_strings);
    if (!strings_part.empty() && archive.has(strings_part)) {
        if (auto e = archive.parse(strings_part, strings, limits.max_member_bytes); !e.empty())
            return ReadStatus::failure(sheet_error(first_name, e));
    }
    // The cell formats tell date cells from numbers; a workbook without them has no date cells.
    StylesHandler styles(limits.max_listed_entries);
    const std::string styles_part = rels.styles.empty() ? std::string() : resolve_part(folder, rels.styles);
    if (!styles_part.empty() && archive.has(styles_part)) {
        if (auto e = archive.parse(styles_part, styles, limits.max_member_bytes); !e.empty())
            return ReadStatus::failure(sheet_error(first_name, e));
    }
    SheetRows rows(sink, limits.max_sheet_bytes);
    SheetHandler streamed(strings, styles.date_formats, rows);
    const std::string e = archive.parse(sheet_part, streamed, limits.max_member_bytes);
    if (!rows.widened()) {
        if (e.empty()) {
            const ReadStatus status = rows.finish();
            if (!rows.widened()) return status;
        } else {
            return ReadStatus::failure(rows.whole_answer() ? e : sheet_error(first_name, e));
        }
    }

    // Rare: a cell lies outside the header row's columns, so the sheet is read again whole.
    SheetCells cells(limits.max_sheet_bytes);
    SheetHandler held(strings, styles.date_formats, cells);
    if (auto again = archive.parse(sheet_part, held, limits.max_member_bytes); !again.empty())
        return ReadStatus::failure(sheet_error(first_name, again));
    return cells.emit(sink);
}

// ---------------------------------------------------------------------------------------------
// xls (legacy binary workbooks)
// ---------------------------------------------------------------------------------------------

std::string freexl_text(int code) {
    switch (code) {
    case FREEXL_FILE_NOT_FOUND: return "file not found or not readable";
    case FREEXL_INSUFFICIENT_MEMORY: return "out of memory";
    case FREEXL_INVALID_CFBF_HEADER: return "not a legacy workbook (invalid compound file header)";
    case FREEXL_CFBF_READ_ERROR: return "read error in compound file";
    case FREEXL_CFBF_SEEK_ERROR: return "seek error in compound file";
    case FREEXL_CFBF_INVALID_SIGNATURE: return "not a legacy workbook (invalid compound file signature)";
    case FREEXL_CFBF_INVALID_SECTOR_SIZE: return "invalid compound file sector size";
    case FREEXL_CFBF_EMPTY_FAT_CHAIN: return "empty allocation chain in compound file";
    case FREEXL_CFBF_ILLEGAL_FAT_ENTRY: return "invalid allocation table entry in compound file";
    case FREEXL_BIFF_INVALID_BOF: return "invalid workbook record";
    case FREEXL_BIFF_INVALID_SST: return "invalid shared string table";
    case FREEXL_BIFF_ILLEGAL_SST_INDEX: return "shared string index out of range";
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND: return "no workbook stream";
    case FREEXL_BIFF_ILLEGAL_SHEET_INDEX: return "sheet index out of range";
    case FREEXL_INVALID_CHARACTER: return "invalid character in a text";
    case FREEXL_UNSUPPORTED_CHARSET: return "unsupported character set";
    case FREEXL_ILLEGAL_CELL_ROW_COL: return "cell outside the sheet";
    case FREEXL_ILLEGAL_RK_VALUE: return "invalid number record";
    case FREEXL_INVALID_MINI_STREAM: return "invalid mini stream";
    case FREEXL_CFBF_ILLEGAL_MINI_FAT_ENTRY: return "invalid mini allocation table entry";
    case FREEXL_CRAFTED_FILE: return "malformed legacy workbook";
    default: return "legacy workbook error " + std::to_string(code);
    }
}

// Days from the civil date to 1970-01-01 (proleptic Gregorian).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The legacy reader hands dates and times over as text; the import keeps the serial number the
// workbook stored, so the text is turned back into days since the workbook's date origin.
std::string serial_from_date_text(std::string_view text, bool origin_1904) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    double days = 0.0;
    const std::string t(text);
    if (std::sscanf(t.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) >= 3) {
        const std::int64_t origin = origin_1904 ? days_from_civil(1904, 1, 1) : days_from_civil(1899, 12, 30);
        days = static_cast<double>(days_from_civil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) - origin);
        // The 1900 system counts a 29 February 1900 that never was; serials before March keep that.
        if (!origin_1904 && days < 61) days -= 1;
    } else if (std::sscanf(t.c_str(), "%d:%d:%d", &h, &mi, &s) != 3) {
        return t;
    }
    days += (h * 3600.0 + mi * 60.0 + s) / 86400.0;
    return cell_to_text(DateSerial{days});
}

// The legacy reader library is not safe against hostile files (fuzzing finds out-of-bounds
// reads inside it), so it runs in a child process that hands the cells back through a pipe: a
// crash there is a refused file, not a crashed application.
//
// The child's messages: 'O' open code; 'Z' no sheets; 'S' sheet name; 'X' sheet error text;
// 'C' row, column, text ('E' for a date cell); 'D' done. Numbers are 32-bit, texts are length-prefixed.
class MessageWriter {
public:
    explicit MessageWriter(int fd) : fd_(fd) {}
    void tag(char t) { buffer_.push_back(t); }
    void number(std::uint32_t n) { buffer_.append(reinterpret_cast<const char*>(&n), sizeof n); }
    void text(std::string_view t) {
        number(static_cast<std::uint32_t>(t.size()));
        buffer_.append(t);
        if (buffer_.size() >= (1u << 16)) flush();
    }
    void flush() {
        std::size_t done = 0;
        while (done < buffer_.size()) {
            const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) _exit(1);
            done += static_cast<std::size_t>(n);
        }
        buffer_.clear();
    }

private:
    int fd_;
    std::string buffer_;
};

[[noreturn]] void extract_legacy_workbook(int file, int fd) {
    alarm(120);  // a file that keeps the library busy longer is given up
    MessageWriter out(fd);
    const void* handle = nullptr;
    // The library opens by name: the name of the file already opened and checked, not the
    // user's path, which might by now name something else.
    const std::string path = "/proc/self/fd/" + std::to_string(file);
    const int code = freexl_open(path.c_str(), &handle);
    out.tag('O');
    out.number(static_cast<std::uint32_t>(code));
    unsigned int sheet_count = 0;
    if (code == FREEXL_OK) {
        if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheet_count) != FREEXL_OK || sheet_count == 0) {
            out.tag('Z');
        } else {
            const char* name = nullptr;
            if (freexl_get_worksheet_name(handle, 0, &name) != FREEXL_OK || !name) name = "";
            out.tag('S');
            out.text(name);
            unsigned int date_mode = FREEXL_BIFF_DATEMODE_1900;
            freexl_get_info(handle, FREEXL_BIFF_DATEMODE, &date_mode);
            unsigned int rows = 0;
            unsigned short columns = 0;
            int rc = freexl_select_active_worksheet(handle, 0);
            if (rc == FREEXL_OK) rc = freexl_worksheet_dimensions(handle, &rows, &columns);
            if (rc != FREEXL_OK) {
                out.tag('X');
                out.text(freexl_text(rc));
            }
            for (unsigned int r = 0; rc == FREEXL_OK && r < rows && r < kMaxSheetRows; ++r) {
                for (unsigned short c = 0; c < columns; ++c) {
                    FreeXL_CellValue value;
                    if (freexl_get_cell_value(handle, r, c, &value) != FREEXL_OK) continue;
                    std::string text;
                    bool date = false;
                    switch (value.type) {
                    case FREEXL_CELL_INT: text = cell_to_text(std::int64_t{value.value.int_value}); break;
                    case FREEXL_CELL_DOUBLE: text = cell_to_text(value.value.double_value); break;
                    case FREEXL_CELL_TEXT:
                    case FREEXL_CELL_SST_TEXT: text = value.value.text_value ? value.value.text_value : ""; break;
                    case FREEXL_CELL_DATE:
                    case FREEXL_CELL_DATETIME:
                        date = true;
                        [[fallthrough]];
                    case FREEXL_CELL_TIME:
                        text = serial_from_date_text(value.value.text_value ? value.value.text_value : "",
                                                     date_mode == FREEXL_BIFF_DATEMODE_1904);
                        break;
                    default: continue;  // no value stored
                    }
                    out.tag(date ? 'E' : 'C');
                    out.number(r);
                    out.number(c);
                    out.text(text);
                }
            }
        }
        freexl_close(handle);
    }
    out.tag('D');
    out.flush();
    _exit(0);
}

class MessageReader {
public:
    explicit MessageReader(std::string_view data) : data_(data) {}
    bool tag(char& t) {
        if (at_ >= data_.size()) return false;
        t = data_[at_++];
        return true;
    }
    bool number(std::uint32_t& n) {
        if (data_.size() - at_ < sizeof n) return false;
        std::memcpy(&n, data_.data() + at_, sizeof n);
        at_ += sizeof n;
        return true;
    }
    bool text(std::string_view& t) {
        std::uint32_t n = 0;
        if (!number(n) || data_.size() - at_ < n) return false;
        t = data_.substr(at_, n);
        at_ += n;
        return true;
    }

private:
    std::string_view data_;
    std::size_t at_ = 0;
};

ReadStatus read_xls(int file, TableSink& sink, const WorkbookLimits& limits, Opened& opened) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return ReadStatus::failure("Failed to open Excel file: " + std::string(std::strerror(errno)));
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return ReadStatus::failure("Failed to open Excel file: " + std::string(std::strerror(errno)));
    }
    if (pid == 0) {
        ::close(fds[0]);
        extract_legacy_workbook(file, fds[1]);
    }
    ::close(fds[1]);

    // The child's output is bounded like a sheet; beyond that it is stopped.
    const std::size_t cap = limits.max_sheet_bytes + (std::size_t{1} << 20);
    std::string data;
    bool too_large = false;
    char block[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fds[0], block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (data.size() + static_cast<std::size_t>(n) > cap) {
            too_large = true;
            ::kill(pid, SIGKILL);
            break;
        }
        data.append(block, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const bool finished = !too_large && WIFEXITED(status) && WEXITSTATUS(status) == 0;

    MessageReader in(data);
    char tag = 0;
    std::uint32_t code = 0;
    if (!in.tag(tag) || tag != 'O' || !in.number(code)) {
        opened.error = "malformed legacy workbook";
        return ReadStatus::failure("Failed to open Excel file: " + opened.error);
    }
    if (static_cast<int>(code) != FREEXL_OK) {
        opened.error = freexl_text(static_cast<int>(code));
        return ReadStatus::failure("Failed to open Excel file: " + opened.error);
    }
    opened.ok = true;

    std::string sheet;
    SheetCells cells(limits.max_sheet_bytes);
    while (in.tag(tag)) {
        std::string_view text;
        std::uint32_t row = 0, column = 0;
        switch (tag) {
        case 'Z': return ReadStatus::failure("Excel file has no sheets");
        case 'S':
            if (!in.text(text)) break;
            sheet.assign(text);
            continue;
        case 'X':
            if (!in.text(text)) break;
            return ReadStatus::failure(sheet_error(sheet, text));
        case 'C':
        case 'E':
            if (!in.number(row) || !in.number(column) || !in.text(text)) break;
            if (!cells.add(row, column, text, tag == 'E'))
                return ReadStatus::failure(sheet_error(sheet, cells.problem()));
            continue;
        case 'D':
            if (finished) return cells.emit(sink);
            break;
        default: break;
        }
        break;
    }
    if (too_large) return ReadStatus::failure(sheet_error(sheet, "sheet too large"));
    return ReadStatus::failure(sheet_error(sheet, "malformed legacy workbook"));
}

}  // namespace

namespace {

// Whether the extension of the path's last component has no upper-case letter.
bool extension_in_lower_case(std::string_view path) {
    const std::string_view name = path.substr(path.rfind('/') + 1);
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return true;
    const std::string_view extension = name.substr(dot + 1);
    return std::none_of(extension.begin(), extension.end(), [](unsigned char c) { return c >= 'A' && c <= 'Z'; });
}

}  // namespace

ReadStatus read_excel_file(const std::string& path, TableSink& sink, const WorkbookLimits& limits) {
    const auto reader = import_reader_of_path(path);
    const InputFile file(path);
    if (!file.ok()) return ReadStatus::failure("Failed to open Excel file: " + file.error());
    Opened opened;
    // A kind named in lower case is read as that kind. Other spellings (REPORT.XLSX, or a .XLS
    // that an older tool wrote as an xlsx) and a path whose name gives no workbook kind are read
    // by the first kind that opens the file.
    if (extension_in_lower_case(path)) {
        if (reader == ImportReader::xlsx) return read_xlsx(file.fd(), sink, limits, opened);
        if (reader == ImportReader::xls) return read_xls(file.fd(), sink, limits, opened);
    }
    ReadStatus status = read_xls(file.fd(), sink, limits, opened);
    if (opened.ok) return status;
    status = read_xlsx(file.fd(), sink, limits, opened);
    if (opened.ok) return status;
    return ReadStatus::failure("Failed to open Excel file: Cannot detect file format");
}

}  // namespace vantrel::import
