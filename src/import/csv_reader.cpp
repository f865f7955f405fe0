#include "import/csv_reader.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include <unistd.h>

#include "import/input_file.hpp"
#include "import/table_json.hpp"
#include "import/text_rules.hpp"
#include "utf8.hpp"

namespace vantrel::import {

namespace {

enum : unsigned char { Plain = 0, Separator, Quote, Cr, Lf };

// The bytes that end a run of plain text in an unquoted field, for one separator.
std::array<unsigned char, 256> byte_classes(char separator) {
    std::array<unsigned char, 256> t{};
    t[static_cast<unsigned char>(separator)] = Separator;
    t['"'] = Quote;
    t['\r'] = Cr;
    t['\n'] = Lf;
    return t;
}

// The separators a file may be written with: a comma, or a semicolon or a tab (spreadsheets in
// locales whose decimal mark is a comma write those). A comma is tried first and wins a tie with
// the others only where it splits the lines evenly.
constexpr std::array<char, 3> kSeparators = {',', ';', '\t'};
// The separator is chosen from the file's first bytes and first records: the header and the lines
// under it, title lines above it included.
constexpr std::size_t kSeparatorSampleBytes = std::size_t{64} << 10;
constexpr std::size_t kSeparatorSampleRecords = 20;

// How an owner mends a line the table cannot take (a cell's separator or quote left unquoted).
constexpr std::string_view kCheckTheLine =
    "Open the file in your spreadsheet, check that line, save it as \"CSV UTF-8\", and import the new file.";

// How an owner turns a file into one that reads.
constexpr std::string_view kSaveAsUtf8 =
    "Open it in your spreadsheet, choose File > Save As (or Download), pick \"CSV UTF-8\" as the file type, and "
    "import the new file.";

// How many control characters (beside tabs, line ends and form feeds) text holds at most in the first
// bytes: a table of text holds none, a binary file's bytes hold them everywhere.
constexpr std::size_t kMaxControlBytes = 8;

// What the file's first bytes say it is, when it is no UTF-8 text: a workbook or UTF-16 text under
// a .csv name, or no text at all (a PDF, an image, a database). None for text.
std::optional<std::string> not_text(std::string_view head) {
    const auto advice = [](std::string_view what) { return std::string(what) + ". " + std::string(kSaveAsUtf8); };
    if (head.starts_with("PK\x03\x04"))
        return "This file is an Excel workbook (.xlsx) with a .csv name: import it under its own .xlsx name.";
    if (head.starts_with("\xD0\xCF\x11\xE0"))
        return "This file is an older Excel workbook (.xls) with a .csv name: import it under its own .xls name.";
    if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF"))
        return advice("This file is saved as UTF-16 text (\"Unicode Text\"), not UTF-8");
    std::size_t nul = 0, nul_odd = 0, controls = 0;
    for (std::size_t i = 0; i < head.size(); ++i) {
        const auto c = static_cast<unsigned char>(head[i]);
        if (c == 0) {
            ++nul;
            nul_odd += i % 2;
        } else if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') {
            ++controls;
        }
    }
    // UTF-16 without its mark: every other byte of its letters is 0.
    if (nul > 0 && nul * 3 > head.size() && (nul_odd * 10 > nul * 9 || nul_odd * 10 < nul))
        return advice("This file is saved as UTF-16 text (\"Unicode Text\"), not UTF-8");
    if (nul > 0 || controls > kMaxControlBytes || head.starts_with("%PDF"))
        return std::string("This file is not a text file, so it cannot be read as CSV: choose the file exported as "
                           "CSV (a list of rows, one a line), or export the data again as CSV.");
    return std::nullopt;
}

// How many fields each of the sample's first records holds when split at `separator`, quotes read
// as the parser reads them. Unless the sample is the `whole` file, its last record may be cut
// short: it counts only when it is the only one.
std::vector<std::size_t> field_counts(std::string_view sample, char separator, bool whole) {
    std::vector<std::size_t> counts;
    std::size_t fields = 0;
    bool in_record = false, quoted = false, field_start = true;
    for (std::size_t i = 0; i < sample.size() && counts.size() < kSeparatorSampleRecords; ++i) {
        const char c = sample[i];
        if (quoted) {
            // A doubled quote stays inside the field; any other quote closes it.
            if (c == '"') {
                if (i + 1 < sample.size() && sample[i + 1] == '"') ++i;
                else quoted = false;
            }
            continue;
        }
        if (c == '\r' || c == '\n') {
            if (in_record) counts.push_back(fields + 1);
            in_record = false;
            fields = 0;
            field_start = true;
            continue;
        }
        in_record = true;
        if (c == separator) {
            ++fields;
            field_start = true;
        } else {
            quoted = c == '"' && field_start;
            field_start = false;
        }
    }
    if (in_record && counts.size() < kSeparatorSampleRecords && (whole || counts.empty())) counts.push_back(fields + 1);
    return counts;
}

// The separator that splits the header and the first lines into the same number of fields, more
// than one. Lines no separator splits above them are titles and do not count. Where none splits
// them evenly, the one that splits most of them; a comma where none splits any (a file of one
// column). None when two tie: the file does not say which it is; `tied` names the two when each
// splits the lines evenly.
std::optional<char> choose_separator(std::string_view sample, bool whole, std::vector<char>& tied) {
    std::array<std::vector<std::size_t>, kSeparators.size()> counts;
    std::size_t shortest = SIZE_MAX;
    for (std::size_t s = 0; s < kSeparators.size(); ++s) {
        counts[s] = field_counts(sample, kSeparators[s], whole);
        shortest = std::min(shortest, counts[s].size());
    }
    std::size_t titles = 0;
    while (titles < shortest && std::all_of(counts.begin(), counts.end(), [&](const auto& c) { return c[titles] <= 1; }))
        ++titles;
    std::array<bool, kSeparators.size()> even{};
    std::array<std::size_t, kSeparators.size()> split{};
    for (std::size_t s = 0; s < kSeparators.size(); ++s) {
        const std::span<const std::size_t> lines = std::span(counts[s]).subspan(std::min(titles, counts[s].size()));
        even[s] = !lines.empty() && lines.front() > 1 &&
                  std::all_of(lines.begin(), lines.end(), [&](std::size_t n) { return n == lines.front(); });
        split[s] = static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [](std::size_t n) { return n > 1; }));
    }
    if (even[0]) return kSeparators[0];
    if (even[1] != even[2]) return even[1] ? kSeparators[1] : kSeparators[2];
    if (even[1] && even[2]) {
        tied = {kSeparators[1], kSeparators[2]};
        return std::nullopt;
    }
    const std::size_t most = *std::max_element(split.begin(), split.end());
    if (most == 0) return kSeparators[0];
    if (std::count(split.begin(), split.end(), most) > 1) return std::nullopt;
    return kSeparators[static_cast<std::size_t>(std::find(split.begin(), split.end(), most) - split.begin())];
}

std::string format_text(const char* fmt, auto... values) {
    char buffer[256];
    const int n = std::snprintf(buffer, sizeof buffer, fmt, values...);
    return std::string(buffer, n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1));
}

// A push parser: bytes go in by blocks of any size, whole records come out to the sink.
class CsvParser {
public:
    explicit CsvParser(TableSink& sink) : sink_(sink) {}

    // What a failed read ran into, for the code that decides what to say beside the text.
    enum class Fault { none, malformed, not_utf8, not_text, separator, refused_by_sink };

    // False once a record has failed; `error()` then holds the text and `fault()` its kind.
    bool feed(const char* data, std::size_t size);
    bool finish();
    const std::string& error() const { return error_; }
    Fault fault() const { return fault_; }
    // The line of the file that first holds bytes that are not UTF-8, once that is the fault.
    std::uint64_t not_utf8_line() const { return not_utf8_line_; }
    bool saw_header() const { return records_ > 0; }
    // Records after the one taken as the header.
    std::uint64_t data_records() const { return records_ - header_record_ - (records_ > 0 ? 1 : 0); }

private:
    enum class State { FieldStart, Unquoted, Quoted, QuoteInQuoted };

    // Chooses the separator from the sample held so far (`whole` when it is the whole file), then
    // parses the sample.
    bool start(bool whole);
    bool parse(const char* data, std::size_t size);
    bool fail(Fault fault, std::string text) {
        fault_ = fault;
        error_ = std::move(text);
        return false;
    }
    bool end_field();
    bool end_record();
    // False (with the error set) once the current field or record holds more than a cell or a
    // row may: checked as the bytes arrive, so a field that never ends cannot outgrow memory.
    bool within_limits();
    std::string record_error(const std::string& what) const;

    TableSink& sink_;
    State state_ = State::FieldStart;
    std::string buf_;                 // the fields of the current record, back to back
    std::vector<std::size_t> ends_;   // where each finished field ends in buf_
    std::vector<std::string_view> views_;
    bool in_record_ = false;          // a byte of the current record has been seen
    bool skip_lf_ = false;            // the last byte was a CR that ended a record or a line
    bool quoted_cr_ = false;          // the last byte, inside a quoted field, was a CR
    // The file's first bytes, held until the separator is chosen from them.
    bool started_ = false;
    std::string sample_;
    char separator_ = ',';
    std::array<unsigned char, 256> classes_ = byte_classes(',');
    std::uint64_t offset_ = 0;        // bytes consumed so far
    std::uint64_t line_ = 1;
    std::uint64_t record_line_ = 1;
    std::uint64_t quote_line_ = 1;    // where the quoted field being read opened
    std::uint64_t records_ = 0;       // records handed on, the header included
    std::size_t width_ = 0;
    // Every record so far has had at most one filled field: perhaps title lines above a table,
    // which a sheet saved as CSV may write without the commas of the table's width.
    bool only_titles_ = true;
    std::uint64_t header_record_ = 0;
    std::string error_;
    Fault fault_ = Fault::none;
    std::uint64_t not_utf8_line_ = 0;
};

std::string CsvParser::record_error(const std::string& what) const {
    return format_text("Line %llu ", static_cast<unsigned long long>(record_line_)) + what;
}

bool CsvParser::within_limits() {
    const std::size_t start = ends_.empty() ? 0 : ends_.back();
    if (buf_.size() - start > kMaxCellBytes) {
        // Most likely a quote that is never closed, taking every line after it into one field.
        if (state_ == State::Quoted)
            return fail(Fault::malformed,
                        format_text("A quote (\") opens a field on line %llu and is not closed within %zu bytes, so "
                                    "the lines after it cannot be read. ",
                                    static_cast<unsigned long long>(quote_line_), kMaxCellBytes) +
                            std::string(kCheckTheLine));
        return fail(Fault::malformed,
                    record_error(format_text("holds a cell of more than %zu bytes, more than an import reads.",
                                             kMaxCellBytes)));
    }
    if (buf_.size() > kMaxRowBytes)
        return fail(Fault::malformed, record_error(format_text("holds more than %zu bytes, more than an import reads.", kMaxRowBytes)));
    return true;
}

bool CsvParser::end_field() {
    if (ends_.size() == kMaxColumns)
        return fail(Fault::malformed, record_error(format_text("has more than %zu columns, more than an import reads.", kMaxColumns)));
    ends_.push_back(buf_.size());
    return true;
}

bool CsvParser::end_record() {
    if (!end_field()) return false;
    // A trailing separator on a line (some packages end every line with one) adds an empty last
    // field that no column heads: it is dropped.
    if (records_ > 0 && ends_.size() == width_ + 1 && ends_[width_] == ends_[width_ - 1]) ends_.pop_back();
    const std::size_t fields = ends_.size();
    std::string ragged;
    if (records_ > 0 && fields != width_)
        ragged = record_error(format_text("has %zu %s where the header has %zu, so the file cannot be read as one "
                                          "table. ",
                                          fields, fields == 1 ? "column" : "columns", width_)) +
                 std::string(kCheckTheLine);
    // Below lines of at most two filled fields a wider record may start the table (the lines were
    // titles); the sink decides, and fails the read with `ragged` when it was a ragged row.
    const bool wider = !ragged.empty() && fields > width_ && only_titles_ && sink_.takes_wider_rows();
    // Among those lines a shorter one ("0" under "Entity Name,Acme") is a title too: it is read as
    // a line of the same width, its missing fields empty.
    const bool narrower = !ragged.empty() && fields < width_ && only_titles_ && sink_.takes_wider_rows();
    if (!ragged.empty() && !wider && !narrower) return fail(Fault::malformed, std::move(ragged));
    views_.clear();
    std::size_t start = 0;
    for (std::size_t f = 0; f < fields; ++f) {
        const std::string_view field(buf_.data() + start, ends_[f] - start);
        const std::size_t valid = utf8_valid_up_to(field);
        if (valid != field.size()) {
            // The line the bad byte stands on: the record's first, and the line ends before it.
            const auto before = std::string_view(buf_.data(), start + valid);
            not_utf8_line_ = record_line_ + static_cast<std::uint64_t>(std::count(before.begin(), before.end(), '\n'));
            return fail(Fault::not_utf8, std::string());
        }
        views_.push_back(field);
        start = ends_[f];
    }
    if (narrower) views_.resize(width_, std::string_view());
    const bool header = records_ == 0;
    const bool accepted = header     ? sink_.on_headers(views_)
                          : wider    ? sink_.on_wider_row(views_, ragged)
                          : narrower ? sink_.on_narrower_row(views_, ragged)
                                     : sink_.on_row(views_);
    if (!accepted) return fail(Fault::refused_by_sink, sink_.error());
    if (header || wider) {
        width_ = fields;
        header_record_ = records_;
    }
    // A title line, or a name and its value ("Entity Name,Acme Pty Ltd"), fills at most two fields.
    if (only_titles_)
        only_titles_ = std::count_if(views_.begin(), views_.end(), [](std::string_view f) { return !trim_unicode(f).empty(); }) <= 2;
    ++records_;
    // A record far longer than most (a first line as wide as a sheet) does not keep its buffer.
    if (buf_.capacity() > (std::size_t{1} << 20)) std::string().swap(buf_);
    buf_.clear();
    ends_.clear();
    in_record_ = false;
    state_ = State::FieldStart;
    return true;
}

bool CsvParser::feed(const char* data, std::size_t size) {
    if (!error_.empty()) return false;
    if (!started_) {
        // The same first bytes decide however the file arrives in blocks.
        const std::size_t take = std::min(size, kSeparatorSampleBytes - sample_.size());
        sample_.append(data, take);
        data += take;
        size -= take;
        if (sample_.size() < kSeparatorSampleBytes) return true;
        if (!start(false)) return false;
    }
    return parse(data, size);
}

bool CsvParser::start(bool whole) {
    started_ = true;
    const std::string sample = std::move(sample_);
    // What the first bytes say the file is, when it is no UTF-8 text: nothing of it is read as rows.
    if (auto what = not_text(sample)) return fail(Fault::not_text, std::move(*what));
    std::string_view text = sample;
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
        offset_ += 3;
    }
    std::vector<char> tied;
    const auto separator = choose_separator(text, whole, tied);
    if (separator) {
        separator_ = *separator;
    } else {
        // Bytes that are not UTF-8 text are no table to tell a separator from: the parser says
        // what the file is instead. A sample cut short may end inside a character.
        const std::size_t valid = utf8_valid_up_to(text);
        const auto name = [](char c) { return c == ',' ? "commas" : c == ';' ? "semicolons" : "tabs"; };
        if ((valid == text.size() || (!whole && text.size() - valid < 4)) && tied.size() >= 2)
            return fail(Fault::separator,
                        format_text("Failed to read CSV headers: the separator between the columns could not be told: "
                                    "both %s and %s split the header and the first lines alike. Open the file in "
                                    "your spreadsheet, save it as \"CSV UTF-8\", and import the new file.",
                                    name(tied[0]), name(tied[1])));
        if (valid == text.size() || (!whole && text.size() - valid < 4))
            return fail(Fault::separator,
                        "Failed to read CSV headers: the separator between the columns could not be told: neither "
                        "commas, semicolons nor tabs split the header and the first lines into the same number of "
                        "fields. Open the file in your spreadsheet, save it as \"CSV UTF-8\", and import the new "
                        "file.");
    }
    classes_ = byte_classes(separator_);
    return parse(text.data(), text.size());
}

bool CsvParser::parse(const char* data, std::size_t size) {
    const char* p = data;
    const char* const end = data + size;
    while (p < end) {
        if (skip_lf_) {
            skip_lf_ = false;
            if (*p == '\n') {
                ++p;
                ++offset_;
                continue;
            }
        }
        if (!in_record_) {
            const char c = *p;
            if (c == '\r' || c == '\n') {
                // A blank line: no record.
                ++line_;
                skip_lf_ = c == '\r';
                ++p;
                ++offset_;
                continue;
            }
            in_record_ = true;
            record_line_ = line_;
        }
        switch (state_) {
        case State::FieldStart:
            if (*p == '"') {
                state_ = State::Quoted;
                quote_line_ = line_;
                ++p;
                ++offset_;
                break;
            }
            state_ = State::Unquoted;
            [[fallthrough]];
        case State::Unquoted: {
            const char* run = p;
            while (p < end && classes_[static_cast<unsigned char>(*p)] == Plain) ++p;
            // A quote inside an unquoted field is an ordinary character.
            while (p < end && *p == '"') {
                ++p;
                while (p < end && classes_[static_cast<unsigned char>(*p)] == Plain) ++p;
            }
            buf_.append(run, static_cast<std::size_t>(p - run));
            offset_ += static_cast<std::uint64_t>(p - run);
            if (!within_limits()) return false;
            if (p == end) break;
            const char c = *p++;
            ++offset_;
            if (c == separator_) {
                if (!end_field()) return false;
                state_ = State::FieldStart;
            } else {
                ++line_;
                skip_lf_ = c == '\r';
                if (!end_record()) return false;
            }
            break;
        }
        case State::Quoted: {
            const char* run = p;
            // A CR LF inside the field is one line break, also when a block ends between them.
            while (p < end && *p != '"') {
                if (*p == '\n') {
                    if (!quoted_cr_) ++line_;
                    quoted_cr_ = false;
                } else {
                    if (*p == '\r') ++line_;
                    quoted_cr_ = *p == '\r';
                }
                ++p;
            }
            buf_.append(run, static_cast<std::size_t>(p - run));
            offset_ += static_cast<std::uint64_t>(p - run);
            if (!within_limits()) return false;
            if (p == end) break;
            quoted_cr_ = false;
            ++p;
            ++offset_;
            state_ = State::QuoteInQuoted;
            break;
        }
        case State::QuoteInQuoted: {
            const char c = *p;
            if (c == '"') {
                // A doubled quote: one literal quote, still inside the field.
                buf_.push_back('"');
                ++p;
                ++offset_;
                state_ = State::Quoted;
                if (!within_limits()) return false;
            } else if (c == separator_) {
                ++p;
                ++offset_;
                if (!end_field()) return false;
                state_ = State::FieldStart;
            } else if (c == '\r' || c == '\n') {
                ++p;
                ++offset_;
                ++line_;
                skip_lf_ = c == '\r';
                if (!end_record()) return false;
            } else {
                // Text after a closing quote belongs to the same field.
                state_ = State::Unquoted;
            }
            break;
        }
        }
    }
    return true;
}

bool CsvParser::finish() {
    if (!error_.empty()) return false;
    if (!started_ && !start(true)) return false;
    // A quote never closed would take every line after it into one field: the rows would be lost
    // without a word.
    if (in_record_ && state_ == State::Quoted)
        return fail(Fault::malformed,
                    format_text("A quote (\") opens a field on line %llu and is never closed, so the lines after it "
                                "cannot be read. ",
                                static_cast<unsigned long long>(quote_line_)) +
                        std::string(kCheckTheLine));
    if (in_record_ && !end_record()) return false;
    if (records_ > 0 && !sink_.on_end()) return fail(Fault::refused_by_sink, sink_.error());
    return true;
}

// The parser's error; where the file is in an older character set, what to do about it.
std::string read_error(const CsvParser& parser) {
    if (parser.fault() != CsvParser::Fault::not_utf8) return parser.error();
    return "This file is saved in an older character set (such as Windows-1252, which plain \"CSV\" in Excel uses), "
           "not UTF-8: line " +
           std::to_string(parser.not_utf8_line()) + " is the first that does not read as UTF-8. " +
           std::string(kSaveAsUtf8);
}

ReadStatus finish_table(CsvParser& parser) {
    if (!parser.finish()) return ReadStatus::failure(read_error(parser));
    if (!parser.saw_header()) return ReadStatus::failure("CSV file has no columns");
    if (parser.data_records() == 0) return ReadStatus::failure("CSV file has no data rows");
    return ReadStatus::success();
}

}  // namespace

ReadStatus read_csv_bytes(std::string_view bytes, TableSink& sink, std::size_t block) {
    CsvParser parser(sink);
    block = std::max<std::size_t>(block, 1);
    for (std::size_t at = 0; at < bytes.size(); at += block) {
        const std::size_t n = std::min(block, bytes.size() - at);
        if (!parser.feed(bytes.data() + at, n)) return ReadStatus::failure(read_error(parser));
    }
    return finish_table(parser);
}

ReadStatus read_csv_file(const std::string& path, TableSink& sink) {
    const InputFile file(path);
    if (!file.ok()) return ReadStatus::failure("Failed to read CSV file: " + file.error());
    // The stored text of a CSV file is never much shorter than the file: one beyond the limit is
    // refused before it is read rather than after.
    if (file.size() > kMaxStoredText) return ReadStatus::failure(stored_text_limit_error());
    CsvParser parser(sink);
    std::vector<char> block(std::size_t{1} << 20);
    for (;;) {
        const ssize_t n = ::read(file.fd(), block.data(), block.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return ReadStatus::failure("Failed to read CSV row: " + std::string(std::strerror(errno)));
        }
        if (n == 0) break;
        if (!parser.feed(block.data(), static_cast<std::size_t>(n))) return ReadStatus::failure(read_error(parser));
    }
    return finish_table(parser);
}

}  // namespace vantrel::import
