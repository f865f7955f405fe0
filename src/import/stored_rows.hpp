#pragma once
// The rows of a stored import, read back one at a time. A stored import keeps its rows as one
// JSON text (an array holding one array of strings per row) that can run to hundreds of
// megabytes; the preview needs five rows, column detection ten, normalisation one at a time. So
// the text is parsed as it comes from its source, and only the current row is held.
//
// Any JSON of that shape reads, not only the compact form the import writes: white space between
// tokens, every escape (surrogate pairs included) and a leading byte-order mark, as the JSON
// reader that stored rows were first read with accepts them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::import {

// Where the stored text comes from, a block at a time.
class TextSource {
public:
    virtual ~TextSource() = default;
    // Copies up to `size` bytes to `out` and says how many (0 at the end). False when the source
    // fails; `error()` then says why.
    virtual bool read(char* out, std::size_t size, std::size_t& got) = 0;
    virtual std::string error() const { return {}; }
};

// Text already in memory.
class TextInMemory final : public TextSource {
public:
    explicit TextInMemory(std::string_view text) : text_(text) {}
    bool read(char* out, std::size_t size, std::size_t& got) override;

private:
    std::string_view text_;
};

class StoredRowCursor {
public:
    enum class Next { row, end, fault };

    explicit StoredRowCursor(TextSource& source, std::size_t block = std::size_t{1} << 16);

    // Reads the next row into `cells`, reusing its strings. `end` once the array has closed;
    // `fault` when the text is not of the stored shape (or the source failed), with `error()`
    // saying where. After `end` or `fault` every call answers the same.
    Next next(std::vector<std::string>& cells);

    // Reads to the end of the array and then checks that only white space follows: whether the
    // whole text is of the stored shape. The rows on the way are parsed and dropped.
    bool finish();

    const std::string& error() const { return error_; }
    bool source_failed() const { return source_failed_; }

private:
    int peek();  // the next byte, or -1 at the end (or when the source failed)
    bool fill();
    void skip_space();
    bool expect(char c);
    bool read_string(std::string& out);
    bool read_escape(std::string& out);
    bool read_hex4(std::uint32_t& value);
    Next fail(std::string what);

    TextSource& source_;
    std::vector<char> buffer_;
    std::size_t at_ = 0, size_ = 0;
    std::uint64_t offset_ = 0;  // bytes of the text before buffer_[0]
    bool eof_ = false, source_failed_ = false;
    bool started_ = false, closed_ = false, faulted_ = false;
    std::string error_;
};

// The next `limit` rows (all that are left when there are fewer). Rows that do not read, or an
// array that does not close properly after fewer rows, give no rows at all, as an unreadable
// stored text always has; what lies beyond the rows asked for is not looked at.
std::vector<std::vector<std::string>> read_stored_rows(StoredRowCursor& cursor, std::size_t limit);
std::vector<std::vector<std::string>> read_stored_rows(TextSource& source, std::size_t limit);

}  // namespace vantrel::import
