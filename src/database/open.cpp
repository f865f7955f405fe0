#include "database/open.hpp"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fmt/core.h>

#include "database/schema.hpp"
#include "utf8.hpp"

namespace vantrel {

std::string DatabaseOpenError::chain() const { return fmt::format("{}: {}", message, cause.message); }

namespace {

// The path as shown to the user: invalid bytes become U+FFFD.
std::string display_path(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = utf8_sequence_length(s, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(s.substr(i, n));
            i += n;
        }
    }
    return out;
}

bool is_special_name(std::string_view name) {
    return name.empty() || name == ":memory:" || name.starts_with("file:");
}

// The file holds OAuth tokens: make it (and the journals SQLite derives their mode from) readable
// by the owner only, whatever the umask, and tighten files an earlier version left wider.
void restrict_to_owner(const char* file) {
    struct stat st {};
    if (::stat(file, &st) != 0 || !S_ISREG(st.st_mode)) return;
    // Only ever tightened: others lose their access, the owner keeps what it has (a file the
    // owner made read-only stays read-only).
    const mode_t mode = st.st_mode & 07777;
    const mode_t tightened = mode & 0600;
    if (mode == tightened) return;
    if (::chmod(file, tightened) != 0) {
        std::fprintf(stderr, "Warning: could not restrict permissions of %s: %s\n", file, std::strerror(errno));
    }
}

// SQLite's "unable to open database file" does not say why; the system's error does
// (permission denied, read-only file system, ...).
DbError with_system_cause(DbError error, sqlite3* db) {
    if (const int e = db ? sqlite3_system_errno(db) : 0; e != 0)
        error.message = fmt::format("{} ({})", error.message, std::strerror(e));
    return error;
}

void precreate_private_file(const std::string& file) {
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;  // exists already, or cannot be created: SQLite reports the latter
    (void)::fchmod(fd, 0600);
    ::close(fd);
}

}  // namespace

std::expected<DatabaseConnection, DatabaseOpenError> open_database_connection(std::filesystem::path path) {
    const std::string name = path.native();
    const std::string shown = display_path(name);
    auto open_failure = [&](DbError cause) {
        return std::unexpected(DatabaseOpenError{fmt::format("Failed to open database at {}", shown), std::move(cause)});
    };

    // SQLite's Unix file layer hands the name to the system as it is: a path is bytes, and a folder
    // whose name is not UTF-8 (a home folder made under another locale) holds a database as well as
    // any other. Only a NUL cannot travel.
    if (name.find('\0') != std::string::npos) {
        return open_failure(DbError{DbErrorKind::InvalidPath, 0, "path contains a NUL character"});
    }

    // Create a new file private from its first byte, so no window exists where it is wider; the
    // write-ahead log and its index hold the same data, so they start private too.
    if (!is_special_name(name)) {
        for (const char* suffix : {"", "-wal", "-shm"}) precreate_private_file(name + suffix);
    }

    // Read-write, create, URI names, no SQLite mutex (ours serialises), extended codes.
    sqlite3* raw = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
#ifdef SQLITE_OPEN_EXRESCODE
    flags |= SQLITE_OPEN_EXRESCODE;
#endif
    int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
    Connection conn(raw);  // closes the handle on every failure path below
    if (rc != SQLITE_OK) return open_failure(with_system_cause(sqlite_error(raw, rc), raw));
#ifndef SQLITE_OPEN_EXRESCODE
    sqlite3_extended_result_codes(raw, 1);
#endif

    // Busy timeout: only matters when another process holds the file.
    rc = sqlite3_busy_timeout(raw, 5000);
    if (rc != SQLITE_OK) return open_failure(sqlite_error(raw, rc));

    if (const char* file = sqlite3_db_filename(raw, "main"); file && *file) {
        restrict_to_owner(file);
        for (const char* suffix : {"-journal", "-wal", "-shm"}) restrict_to_owner((std::string(file) + suffix).c_str());
    }

    // Write-ahead log: a commit is one append and one sync of the log, durable across power loss
    // with synchronous=FULL. Where it cannot be had (a file system that cannot share the log's
    // index, another process holding the file) the rollback journal stays, which is as durable:
    // only speed differs. A file that is no database at all fails at the steps below, with their
    // texts, so the outcome here is not checked.
    (void)conn.execute_batch("PRAGMA journal_mode = WAL");
    (void)conn.execute_batch("PRAGMA synchronous = FULL");

    // Foreign keys are off by default in SQLite; every table relies on them.
    if (auto r = conn.execute("PRAGMA foreign_keys = ON"); !r) {
        return std::unexpected(DatabaseOpenError{"Failed to enable foreign keys", std::move(r.error())});
    }

    // Tables, seed rows, column additions and version.
    if (auto r = init_schema(conn); !r) {
        return std::unexpected(DatabaseOpenError{"Failed to initialize database schema", std::move(r.error())});
    }

    // Only now, with nothing left to fail, does the connection go behind the shared lock.
    return DatabaseConnection::adopt(std::move(conn));
}

}  // namespace vantrel
