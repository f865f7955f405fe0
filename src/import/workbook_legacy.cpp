#include "import/workbook_kinds.hpp"

#include <fcntl.h>
#include <freexl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "import/cell_text.hpp"
#include "import/sheet_cells.hpp"
#include "import/workbook_sheet.hpp"

namespace vantrel::import::workbook {

namespace {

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
// 'C' row, column, text ('E' for a date cell); 'W' how many later sheets hold a value; 'D' done. Numbers are 32-bit, texts are length-prefixed.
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

// Whether the selected sheet stores a value in some cell; the look stops at the first one, or at
// `deadline` (a sheet of empty formatted cells is read cell by cell), so that counting the later
// sheets never costs the first sheet's import its time.
bool selected_sheet_holds_value(const void* handle, std::chrono::steady_clock::time_point deadline) {
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) return false;
    for (unsigned int r = 0; r < rows && r < kMaxSheetRows; ++r) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(handle, r, c, &value) != FREEXL_OK) continue;
            switch (value.type) {
            case FREEXL_CELL_NULL: continue;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                if (!value.value.text_value || *value.value.text_value == '\0') continue;
                return true;
            default: return true;
            }
        }
    }
    return false;
}

[[noreturn]] void extract_legacy_workbook(int file, int fd, std::size_t max_other_sheets) {
    alarm(120);  // a file that keeps the library busy longer is given up
    const auto started = std::chrono::steady_clock::now();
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
            if (rc == FREEXL_OK) {
                std::uint32_t others = 0;
                // Well inside the alarm, which would take the first sheet's rows with it.
                const auto deadline = std::min(std::chrono::steady_clock::now() + std::chrono::seconds(10),
                                               started + std::chrono::seconds(110));
                for (unsigned int sheet = 1; sheet < sheet_count && sheet <= max_other_sheets; ++sheet)
                    if (freexl_select_active_worksheet(handle, static_cast<unsigned short>(sheet)) == FREEXL_OK &&
                        selected_sheet_holds_value(handle, deadline))
                        ++others;
                out.tag('W');
                out.number(others);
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

}  // namespace

ReadStatus read_xls(int file, TableSink& sink, const WorkbookLimits& limits, Opened& opened, WorkbookSheets& sheets) {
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
        extract_legacy_workbook(file, fds[1], limits.max_other_sheets);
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
    std::uint32_t others = 0;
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
        case 'W':
            if (!in.number(others)) break;
            continue;
        case 'D':
            if (finished) {
                ReadStatus status = cells.emit(sink);
                if (status.ok()) sheets = {.sheet = sheet, .other_sheets_with_rows = others};
                return status;
            }
            break;
        default: break;
        }
        break;
    }
    if (too_large) return ReadStatus::failure(sheet_error(sheet, "sheet too large"));
    return ReadStatus::failure(sheet_error(sheet, "malformed legacy workbook"));
}

}  // namespace vantrel::import::workbook
