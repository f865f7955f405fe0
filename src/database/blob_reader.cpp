/*
 * Wraps one SQLite blob handle: open acquires it, read moves an offset through the value, and the
 * destructor closes it.
 */
#include "database/blob_reader.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <utility>

namespace vantrel {

DbResult<BlobReader> BlobReader::open(const Connection& conn, const char* table, const char* column,
                                      std::int64_t rowid) {
    sqlite3_blob* blob = nullptr;
    if (sqlite3_blob_open(conn.handle(), "main", table, column, rowid, /*flags: read only*/ 0, &blob) != SQLITE_OK) {
        // Taken before the close, which may replace the connection's last error.
        DbError e = conn.last_error();
        sqlite3_blob_close(blob);
        return std::unexpected(std::move(e));
    }
    return BlobReader(blob, conn, sqlite3_blob_bytes(blob));
}

// Emptying the source leaves a single owner, so the handle is closed once.
BlobReader::BlobReader(BlobReader&& o) noexcept
    : blob_(std::exchange(o.blob_, nullptr)), conn_(o.conn_), size_(o.size_), offset_(o.offset_) {}

BlobReader::~BlobReader() {
    if (blob_) sqlite3_blob_close(blob_);
}

DbResult<std::size_t> BlobReader::read(char* out, std::size_t size) {
    // Capped at 1 GiB because SQLite takes an int. A 10 byte value read with a 4 byte buffer
    // yields 4, 4, 2, then 0.
    const auto n = static_cast<int>(std::min<std::int64_t>({static_cast<std::int64_t>(size), size_ - offset_, 1 << 30}));
    if (n <= 0) return 0;
    if (sqlite3_blob_read(blob_, out, n, static_cast<int>(offset_)) != SQLITE_OK) return std::unexpected(conn_->last_error());
    offset_ += n;
    return static_cast<std::size_t>(n);
}

}  // namespace vantrel
