#pragma once
// One TEXT or BLOB value of a row read in blocks through SQLite's incremental I/O, so that a value
// of hundreds of megabytes is never held whole. The reader must not outlive the statement-free
// stretch it is used in: a change to the row (UPDATE, DELETE) ends it, and later reads fail.

#include <cstddef>
#include <cstdint>

#include "database/connection.hpp"

struct sqlite3_blob;

namespace vantrel {

class BlobReader {
public:
    // Opens `column` of the row `rowid` of `table` for reading.
    static DbResult<BlobReader> open(const Connection& conn, const char* table, const char* column,
                                     std::int64_t rowid);

    BlobReader(BlobReader&& o) noexcept;
    BlobReader& operator=(BlobReader&&) = delete;
    BlobReader(const BlobReader&) = delete;
    BlobReader& operator=(const BlobReader&) = delete;
    ~BlobReader();

    std::int64_t size() const { return size_; }
    // Copies up to `size` bytes from where the last read ended; 0 at the end of the value.
    DbResult<std::size_t> read(char* out, std::size_t size);

private:
    BlobReader(sqlite3_blob* blob, const Connection& conn, std::int64_t size)
        : blob_(blob), conn_(&conn), size_(size) {}

    sqlite3_blob* blob_;
    const Connection* conn_;
    std::int64_t size_;
    std::int64_t offset_ = 0;
};

}  // namespace vantrel
