#include "import/csv_reader.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <unistd.h>

#include "import/input_file.hpp"
#include "import/table_json.hpp"
#include "import/text_rules.hpp"
#include "utf8.hpp"

namespace vantrel::import {

namespace {

enum : unsigned char { Plain = 0, Comma, Quote, Cr, Lf };

constexpr std::array<unsigned char, 256> kClass = [] {
    std::array<unsigned char, 256> t{};
    t[','] = Comma;
    t['"'] = Quote;
    t['\r'] = Cr;
    t['\n'] = Lf;
    return t;
}();

std::string format_text(const char* fmt, auto... values) {
    char buffer[256];
    const int n = std::snprintf(buffer, sizeof buffer, fmt, values...);
    return std::string(buffer, n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1));
}

// A push parser: bytes go in by blocks of any size, whole records come out to the sink.
class CsvParser {
public:
    explicit CsvParser(TableSink& sink) : sink_(sink) {}

    // False once a record has failed; `error()` then holds the text.
    bool feed(const char* data, std::size_t size);
    bool finish();
    const std::string& error() const { return error_; }
    bool saw_header() const { return records_ > 0; }
    // Records after the one taken as the header.
    std::uint64_t data_records() const { return records_ - header_record_ - (records_ > 0 ? 1 : 0); }

private:
    enum class State { FieldStart, Unquoted, Quoted, QuoteInQuoted };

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
    bool bom_checked_ = false;
    std::string bom_prefix_;          // the first bytes, until the byte-order mark is decided
    std::uint64_t offset_ = 0;        // bytes consumed so far
    std::uint64_t line_ = 1;
    std::uint64_t record_byte_ = 0;
    std::uint64_t record_line_ = 1;
    std::uint64_t records_ = 0;       // records handed on, the header included
    std::size_t width_ = 0;
    // Every record so far has had at most one filled field: perhaps title lines above a table,
    // which a sheet saved as CSV may write without the commas of the table's width.
    bool only_titles_ = true;
    std::uint64_t header_record_ = 0;
    std::string error_;
};

std::string CsvParser::record_error(const std::string& what) const {
    const char* prefix = records_ == 0 ? "Failed to read CSV headers: " : "Failed to read CSV row: ";
    return prefix + format_text("CSV error: record %llu (line: %llu, byte: %llu): ",
                                static_cast<unsigned long long>(records_),
                                static_cast<unsigned long long>(record_line_),
                                static_cast<unsigned long long>(record_byte_)) +
           what;
}

bool CsvParser::within_limits() {
    const std::size_t start = ends_.empty() ? 0 : ends_.back();
    if (buf_.size() - start > kMaxCellBytes) {
        error_ = record_error(format_text("field %zu holds more than %zu bytes", ends_.size(), kMaxCellBytes));
        return false;
    }
    if (buf_.size() > kMaxRowBytes) {
        error_ = record_error(format_text("the record holds more than %zu bytes", kMaxRowBytes));
        return false;
    }
    return true;
}

bool CsvParser::end_field() {
    if (ends_.size() == kMaxColumns) {
        error_ = record_error(format_text("the record has more than %zu fields", kMaxColumns));
        return false;
    }
    ends_.push_back(buf_.size());
    return true;
}

bool CsvParser::end_record() {
    if (!end_field()) return false;
    const std::size_t fields = ends_.size();
    const char* prefix = records_ == 0 ? "Failed to read CSV headers: " : "Failed to read CSV row: ";
    std::string ragged;
    if (records_ > 0 && fields != width_)
        ragged = prefix + format_text("CSV error: record %llu (line: %llu, byte: %llu): found record with %zu "
                                      "fields, but the previous record has %zu fields",
                                      static_cast<unsigned long long>(records_),
                                      static_cast<unsigned long long>(record_line_),
                                      static_cast<unsigned long long>(record_byte_), fields, width_);
    // Below lines of at most two filled fields a wider record may start the table (the lines were
    // titles); the sink decides, and fails the read with `ragged` when it was a ragged row.
    const bool wider = !ragged.empty() && fields > width_ && only_titles_ && sink_.takes_wider_rows();
    if (!ragged.empty() && !wider) {
        error_ = std::move(ragged);
        return false;
    }
    views_.clear();
    std::size_t start = 0;
    for (std::size_t f = 0; f < fields; ++f) {
        const std::string_view field(buf_.data() + start, ends_[f] - start);
        const std::size_t valid = utf8_valid_up_to(field);
        if (valid != field.size()) {
            error_ = prefix + format_text("CSV parse error: record %llu (line %llu, field: %zu, byte: %llu): "
                                          "invalid utf-8: invalid UTF-8 in field %zu near byte index %zu",
                                          static_cast<unsigned long long>(records_),
                                          static_cast<unsigned long long>(record_line_), f,
                                          static_cast<unsigned long long>(record_byte_), f, valid);
            return false;
        }
        views_.push_back(field);
        start = ends_[f];
    }
    const bool header = records_ == 0;
    const bool accepted = header ? sink_.on_headers(views_) : wider ? sink_.on_wider_row(views_, ragged) : sink_.on_row(views_);
    if (!accepted) {
        error_ = sink_.error();
        return false;
    }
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
    if (!bom_checked_) {
        // The mark may be split across blocks: hold the first three bytes until they are known.
        const std::size_t take = std::min<std::size_t>(size, 3 - bom_prefix_.size());
        bom_prefix_.append(data, take);
        data += take;
        size -= take;
        if (bom_prefix_.size() < 3) return true;
        bom_checked_ = true;
        const std::string held = std::move(bom_prefix_);
        const std::size_t skip = std::memcmp(held.data(), "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
        offset_ += skip;
        if (skip < held.size() && !feed(held.data() + skip, held.size() - skip)) return false;
    }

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
            record_byte_ = offset_;
            record_line_ = line_;
        }
        switch (state_) {
        case State::FieldStart:
            if (*p == '"') {
                state_ = State::Quoted;
                ++p;
                ++offset_;
                break;
            }
            state_ = State::Unquoted;
            [[fallthrough]];
        case State::Unquoted: {
            const char* run = p;
            while (p < end && kClass[static_cast<unsigned char>(*p)] == Plain) ++p;
            // A quote inside an unquoted field is an ordinary character.
            while (p < end && *p == '"') {
                ++p;
                while (p < end && kClass[static_cast<unsigned char>(*p)] == Plain) ++p;
            }
            buf_.append(run, static_cast<std::size_t>(p - run));
            offset_ += static_cast<std::uint64_t>(p - run);
            if (!within_limits()) return false;
            if (p == end) break;
            const char c = *p++;
            ++offset_;
            if (c == ',') {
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
                if (!within_limits()) return false;
                state_ = State::Quoted;
            } else if (c == ',') {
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
    if (!bom_checked_) {
        bom_checked_ = true;
        std::string held = std::move(bom_prefix_);
        if (held.size() < 3 || std::memcmp(held.data(), "\xEF\xBB\xBF", 3) != 0) {
            if (!feed(held.data(), held.size())) return false;
        } else {
            offset_ += 3;
        }
    }
    if (in_record_ && !end_record()) return false;
    if (records_ > 0 && !sink_.on_end()) {
        error_ = sink_.error();
        return false;
    }
    return true;
}

// What a file that is not UTF-8 text is, by its first bytes, and how to save it so that it reads.
std::string not_utf8_advice(std::string_view head) {
    std::string what;
    if (head.starts_with("PK\x03\x04"))
        what = "This file is an Excel workbook (.xlsx) with a .csv name: import it under its own .xlsx name";
    else if (head.starts_with("\xD0\xCF\x11\xE0"))
        what = "This file is an older Excel workbook (.xls) with a .csv name: import it under its own .xls name";
    else if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF"))
        what = "This file is saved as UTF-16 text (\"Unicode Text\"), not UTF-8";
    else
        what = "This file is saved in an older character set (such as Windows-1252, which plain \"CSV\" in Excel "
               "uses), not UTF-8";
    return ". " + what +
           ". Open it in your spreadsheet, choose File > Save As (or Download), pick \"CSV UTF-8\" as the file type, "
           "and import the new file.";
}

// The parser's error, with the advice above where the file is not UTF-8.
std::string read_error(const CsvParser& parser, std::string_view head) {
    std::string error = parser.error();
    if (error.find("invalid utf-8: invalid UTF-8") != error.npos) error += not_utf8_advice(head);
    return error;
}

ReadStatus finish_table(CsvParser& parser, std::string_view head) {
    if (!parser.finish()) return ReadStatus::failure(read_error(parser, head));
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
        if (!parser.feed(bytes.data() + at, n)) return ReadStatus::failure(read_error(parser, bytes.substr(0, 4)));
    }
    return finish_table(parser, bytes.substr(0, 4));
}

ReadStatus read_csv_file(const std::string& path, TableSink& sink) {
    const InputFile file(path);
    if (!file.ok()) return ReadStatus::failure("Failed to read CSV file: " + file.error());
    // The stored text of a CSV file is never much shorter than the file: one beyond the limit is
    // refused before it is read rather than after.
    if (file.size() > kMaxStoredText) return ReadStatus::failure(stored_text_limit_error());
    CsvParser parser(sink);
    std::vector<char> block(std::size_t{1} << 20);
    // The file's first bytes say what it is, should it turn out not to be UTF-8 text.
    std::string head;
    for (;;) {
        const ssize_t n = ::read(file.fd(), block.data(), block.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return ReadStatus::failure("Failed to read CSV row: " + std::string(std::strerror(errno)));
        }
        if (n == 0) break;
        if (head.size() < 4) head.append(block.data(), std::min<std::size_t>(4 - head.size(), static_cast<std::size_t>(n)));
        if (!parser.feed(block.data(), static_cast<std::size_t>(n))) return ReadStatus::failure(read_error(parser, head));
    }
    return finish_table(parser, head);
}

}  // namespace vantrel::import
