#include "database/connection.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <fmt/core.h>

namespace vantrel {

// ---------------------------------------------------------------------------------------------
// Errors
// ---------------------------------------------------------------------------------------------

bool DbError::is_constraint() const {
    return kind == DbErrorKind::Sqlite && (code & 0xff) == SQLITE_CONSTRAINT;
}

std::string database_lock_error(const PoisonedLock&) {
    return "Failed to lock database connection: poisoned lock: another task failed inside";
}

std::string database_error(const DbError& e) { return e.message; }

std::string database_error_text(std::string text) { return text; }

std::string prepare_error(const DbError& e) { return fmt::format("Failed to prepare statement: {}", e.message); }

std::string collect_error(const DbError& e) { return fmt::format("Failed to collect results: {}", e.message); }

ErrorKind error_kind(const DbError& e) {
    if (e.is_no_rows()) return ErrorKind::not_found;
    if (e.kind == DbErrorKind::Sqlite) {
        switch (e.code) {
            case SQLITE_CONSTRAINT_UNIQUE:
            case SQLITE_CONSTRAINT_PRIMARYKEY:
            case SQLITE_CONSTRAINT_FOREIGNKEY: return ErrorKind::conflict;
            default: break;
        }
    }
    return ErrorKind::storage;
}

Error database_failure(const DbError& e) { return {error_kind(e), database_error(e)}; }

Error database_failure(std::string_view context, const DbError& e) {
    return {error_kind(e), fmt::format("{}: {}", context, e.message)};
}

Error database_lock_failure(const PoisonedLock& p) { return {ErrorKind::storage, database_lock_error(p)}; }

Error prepare_failure(const DbError& e) { return {error_kind(e), prepare_error(e)}; }

Error collect_failure(const DbError& e) { return {error_kind(e), collect_error(e)}; }

std::string_view storage_class_name(StorageClass c) {
    switch (c) {
        case StorageClass::Null: return "Null";
        case StorageClass::Integer: return "Integer";
        case StorageClass::Real: return "Real";
        case StorageClass::Text: return "Text";
        case StorageClass::Blob: return "Blob";
    }
    return "Null";
}

namespace detail {

DbError invalid_column_type(StorageClass type, int index, std::string_view name) {
    return DbError{DbErrorKind::InvalidColumnType, 0,
                   fmt::format("Invalid column type {} at index: {}, name: {}", storage_class_name(type), index,
                               name)};
}

DbError integer_out_of_range(std::int64_t value, int index) {
    return DbError{DbErrorKind::IntegerOutOfRange, 0,
                   fmt::format("Integer {} out of range at index {}", value, index)};
}

}  // namespace detail

DbError sqlite_error(sqlite3* db, int rc) {
    // The connection's message describes the most recent failure; without a connection (or when
    // SQLite has nothing better) fall back to the code's generic text.
    const char* msg = db ? sqlite3_errmsg(db) : nullptr;
    if (!msg || !*msg) msg = sqlite3_errstr(rc);
    return DbError{DbErrorKind::Sqlite, rc, msg ? msg : "unknown error"};
}

// ---------------------------------------------------------------------------------------------
// Rows
// ---------------------------------------------------------------------------------------------

int Row::column_count() const { return stmt_ ? sqlite3_column_count(stmt_) : 0; }

std::string_view Row::column_name(int index) const {
    const char* n = stmt_ ? sqlite3_column_name(stmt_, index) : nullptr;
    return n ? std::string_view(n) : std::string_view();
}

DbResult<ValueRef> Row::value(int index) const {
    if (index < 0 || index >= column_count()) {
        return std::unexpected(
            DbError{DbErrorKind::InvalidColumnIndex, 0, fmt::format("Invalid column index: {}", index)});
    }
    ValueRef v;
    switch (sqlite3_column_type(stmt_, index)) {
        case SQLITE_INTEGER:
            v.type = StorageClass::Integer;
            v.integer = sqlite3_column_int64(stmt_, index);
            break;
        case SQLITE_FLOAT:
            v.type = StorageClass::Real;
            v.real = sqlite3_column_double(stmt_, index);
            break;
        case SQLITE_TEXT: {
            v.type = StorageClass::Text;
            auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
            int n = sqlite3_column_bytes(stmt_, index);
            v.text = p ? std::string_view(p, static_cast<std::size_t>(n)) : std::string_view();
            break;
        }
        case SQLITE_BLOB: {
            v.type = StorageClass::Blob;
            auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, index));
            int n = sqlite3_column_bytes(stmt_, index);
            if (p) v.blob = std::span<const std::uint8_t>(p, static_cast<std::size_t>(n));
            break;
        }
        default: v.type = StorageClass::Null; break;
    }
    return v;
}

// ---------------------------------------------------------------------------------------------
// Statements
// ---------------------------------------------------------------------------------------------

Statement& Statement::operator=(Statement&& o) noexcept {
    if (this != &o) {
        if (stmt_) sqlite3_finalize(stmt_);
        db_ = o.db_;
        stmt_ = std::exchange(o.stmt_, nullptr);
    }
    return *this;
}

Statement::~Statement() {
    if (stmt_) sqlite3_finalize(stmt_);
}

int Statement::parameter_count() const { return stmt_ ? sqlite3_bind_parameter_count(stmt_) : 0; }

int Statement::column_count() const { return stmt_ ? sqlite3_column_count(stmt_) : 0; }

std::string_view Statement::column_name(int index) const { return Row(stmt_).column_name(index); }

DbError Statement::no_rows_error() { return DbError{DbErrorKind::NoRows, 0, "Query returned no rows"}; }

DbResult<void> Statement::begin_bind(int given) {
    if (stmt_) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    int needed = parameter_count();
    if (given != needed) {
        return std::unexpected(
            DbError{DbErrorKind::WrongParameterCount, 0,
                    fmt::format("Wrong number of parameters passed to query. Got {}, needed {}", given, needed)});
    }
    return {};
}

DbResult<void> Statement::bind_values(std::span<const SqlValue> values) {
    if (auto r = begin_bind(static_cast<int>(values.size())); !r) return r;
    int index = 0;
    for (const auto& v : values) {
        if (auto r = bind_one(++index, v); !r) return r;
    }
    return {};
}

namespace {
DbResult<void> check_bind(sqlite3* db, int rc) {
    if (rc == SQLITE_OK) return {};
    return std::unexpected(sqlite_error(db, rc));
}
}  // namespace

DbResult<void> Statement::bind_null(int index) { return check_bind(db_, sqlite3_bind_null(stmt_, index)); }

DbResult<void> Statement::bind_int64(int index, std::int64_t v) {
    return check_bind(db_, sqlite3_bind_int64(stmt_, index, v));
}

DbResult<void> Statement::bind_double(int index, double v) {
    return check_bind(db_, sqlite3_bind_double(stmt_, index, v));
}

DbResult<void> Statement::bind_text(int index, std::string_view v) {
    return check_bind(db_, sqlite3_bind_text64(stmt_, index, v.data() ? v.data() : "", v.size(),
                                               borrowed_ ? SQLITE_STATIC : SQLITE_TRANSIENT, SQLITE_UTF8));
}

DbResult<void> Statement::bind_blob(int index, std::span<const std::uint8_t> v) {
    // An empty span still binds an empty blob, not NULL.
    static const std::uint8_t empty = 0;
    return check_bind(db_, sqlite3_bind_blob64(stmt_, index, v.empty() ? &empty : v.data(), v.size(),
                                               borrowed_ ? SQLITE_STATIC : SQLITE_TRANSIENT));
}

void Statement::end_borrowing() {
    borrowed_ = false;
    if (stmt_) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
}

DbResult<void> Statement::bind_one(int index, const SqlValue& v) {
    return std::visit(
        [&](const auto& x) -> DbResult<void> {
            using X = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<X, std::nullptr_t>) return bind_null(index);
            else if constexpr (std::is_same_v<X, std::int64_t>) return bind_int64(index, x);
            else if constexpr (std::is_same_v<X, double>) return bind_double(index, x);
            else if constexpr (std::is_same_v<X, std::string>) return bind_text(index, x);
            else return bind_blob(index, x);
        },
        v);
}

namespace {

// How long a statement waits for the write lock while another process holds it.
constexpr int kBusyTimeoutMs = 5000;

// Whether a writer of its own holds the write lock, and how many statements of the shared
// connection wait for it to end.
struct OwnWriterState {
    std::mutex mutex;
    std::condition_variable done;
    std::condition_variable begun;
    bool writing = false;
    int waiting = 0;
};

// The lock of the shared connection as the body holding it on this thread sees it. A body that
// meets a writer of its own, while it holds no open write and has written nothing yet, gives the
// lock back and waits for that writer outside it: the reads of other commands go on meanwhile.
// A body whose first statement met the writer had run nothing, so it is as if it had started after
// them. A body that had read first is as if it had run after them when none of them wrote before
// it had the lock back; when one did, what it read may be stale, and it runs again from its start
// (only bodies run through `with_lock` can).
struct HeldLock {
    sqlite3* db = nullptr;  // the shared connection; null when this thread holds no lock
    std::mutex* mutex = nullptr;
    const std::atomic<bool>* poisoned = nullptr;
    std::atomic<bool>* restore_busy_timeout = nullptr;
    OwnWriterState* writer = nullptr;
    const std::atomic<std::uint64_t>* commits = nullptr;  // writes committed on the shared connection
    std::uint64_t commits_at_start = 0;  // ... when the body began
    int statements = 0;     // statements the body has begun
    bool refused = false;   // the busy handler refused the body's current statement
    bool restartable = false;  // the body can run again from its start
    bool restart = false;      // it must: its statements fail until it has ended
};
thread_local HeldLock held_lock;

// Waits, without the lock, for the writer of its own to end; false when the lock was poisoned
// meanwhile.
bool wait_for_writer_outside_lock() {
    HeldLock& held = held_lock;
    held.mutex->unlock();
    {
        std::unique_lock state(held.writer->mutex);
        ++held.writer->waiting;
        held.writer->done.wait(state, [&] { return !held.writer->writing; });
        --held.writer->waiting;
    }
    held.mutex->lock();
    if (held.restore_busy_timeout->exchange(false)) sqlite3_busy_timeout(held.db, kBusyTimeoutMs);
    return !*held.poisoned;
}

// Whether the body on this thread may wait for the writer of its own without the lock: it holds no
// open write (nor a read transaction others' statements would run inside), has committed nothing,
// and either has run no statement before this one or can run again from its start.
bool may_wait_outside_lock(const HeldLock& held) {
    return sqlite3_get_autocommit(held.db) && *held.commits == held.commits_at_start &&
           (held.statements <= 1 || held.restartable);
}

// One step of `stmt`. A statement refused for the writer of its own (it changed nothing) runs again
// once that writer has ended, unless the body had read before it and another body wrote meanwhile:
// then it fails, as does every later statement of the body, which runs again from its start.
int step_statement(sqlite3* db, sqlite3_stmt* stmt) {
    HeldLock& held = held_lock;
    const bool shared = held.db != nullptr && held.db == db;
    if (shared && held.restart) return SQLITE_BUSY;
    if (shared && !sqlite3_stmt_busy(stmt)) ++held.statements;
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (!shared || !held.refused) return rc;
        held.refused = false;
        sqlite3_reset(stmt);
        if (!wait_for_writer_outside_lock()) return rc;
        if (held.statements > 1 && *held.commits != held.commits_at_start) {
            held.restart = true;
            return rc;
        }
    }
}

}  // namespace

DbResult<bool> Statement::step() {
    if (!stmt_) return false;  // an empty statement (only blanks or comments) has nothing to do
    int rc = step_statement(db_, stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return std::unexpected(sqlite_error(db_, rc));
}

void Statement::reset() {
    if (stmt_) sqlite3_reset(stmt_);
}

DbResult<std::int64_t> Statement::execute_bound() {
    auto stepped = step();
    reset();
    if (!stepped) return std::unexpected(std::move(stepped.error()));
    if (*stepped) {
        return std::unexpected(DbError{DbErrorKind::ExecuteReturnedResults, 0,
                                       "Execute returned results - did you mean to call query?"});
    }
    return static_cast<std::int64_t>(sqlite3_changes64(db_));
}

// ---------------------------------------------------------------------------------------------
// Connection
// ---------------------------------------------------------------------------------------------

namespace {

// Statements run through `execute_values` stay prepared, per connection: the record bodies run the
// same INSERT and UPDATE texts call after call, and parsing one again cost more than binding and
// stepping it. A connection keeps at most `kMaxCached`; past that its set starts again.
class PreparedCache {
public:
    static constexpr std::size_t kMaxCached = 64;

    sqlite3_stmt* find(sqlite3* db, std::string_view sql) {
        std::lock_guard lock(mutex_);
        const auto conn = by_connection_.find(db);
        if (conn == by_connection_.end()) return nullptr;
        const auto found = conn->second.find(std::string(sql));
        return found == conn->second.end() ? nullptr : found->second;
    }
    void keep(sqlite3* db, std::string_view sql, sqlite3_stmt* stmt) {
        std::lock_guard lock(mutex_);
        auto& statements = by_connection_[db];
        if (statements.size() >= kMaxCached) finalize_all(statements);
        statements.emplace(std::string(sql), stmt);
    }
    // Before the connection closes.
    void forget(sqlite3* db) {
        std::lock_guard lock(mutex_);
        const auto conn = by_connection_.find(db);
        if (conn == by_connection_.end()) return;
        finalize_all(conn->second);
        by_connection_.erase(conn);
    }

private:
    using Statements = std::unordered_map<std::string, sqlite3_stmt*>;
    static void finalize_all(Statements& statements) {
        for (auto& [sql, stmt] : statements) sqlite3_finalize(stmt);
        statements.clear();
    }
    std::mutex mutex_;
    std::unordered_map<sqlite3*, Statements> by_connection_;
};

PreparedCache& prepared_cache() {
    static PreparedCache cache;
    return cache;
}

}  // namespace

Connection& Connection::operator=(Connection&& o) noexcept {
    if (this != &o) {
        if (db_) prepared_cache().forget(db_);
        if (db_) sqlite3_close_v2(db_);
        db_ = std::exchange(o.db_, nullptr);
    }
    return *this;
}

Connection::~Connection() {
    if (db_) prepared_cache().forget(db_);
    // close_v2: statements still alive elsewhere finish the close when they are finalised.
    if (db_) sqlite3_close_v2(db_);
}

DbResult<Statement> Connection::prepare(std::string_view sql) const {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, &tail);
    if (rc != SQLITE_OK) return std::unexpected(sqlite_error(db_, rc));
    Statement st(db_, stmt);
    // Anything but blanks and comments after the first statement would silently never run.
    const char* end = sql.data() + sql.size();
    if (tail && tail < end) {
        sqlite3_stmt* rest = nullptr;
        rc = sqlite3_prepare_v2(db_, tail, static_cast<int>(end - tail), &rest, nullptr);
        if (rest) sqlite3_finalize(rest);
        if (rc != SQLITE_OK || rest) {
            return std::unexpected(DbError{DbErrorKind::MultipleStatements, 0, "Multiple statements provided"});
        }
    }
    return st;
}

DbResult<std::int64_t> Connection::execute_values(std::string_view sql, std::span<const SqlValue> values) const {
    Statement st;
    if (sqlite3_stmt* kept = prepared_cache().find(db_, sql)) {
        st = Statement(db_, kept);
    } else {
        auto prepared = prepare(sql);
        if (!prepared) return std::unexpected(std::move(prepared.error()));
        st = std::move(*prepared);
        if (st.stmt_) prepared_cache().keep(db_, sql, st.stmt_);
    }
    auto result = [&]() -> DbResult<std::int64_t> {
        if (auto b = st.bind_values(values); !b) return std::unexpected(std::move(b.error()));
        return st.execute_bound();
    }();
    st.stmt_ = nullptr;  // the cache owns it
    return result;
}

DbResult<void> Connection::execute_batch(std::string_view sql) const {
    // Statement by statement, so that rows produced by a statement are simply stepped over.
    const char* p = sql.data();
    const char* end = p + sql.size();
    while (p < end) {
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v2(db_, p, static_cast<int>(end - p), &stmt, &tail);
        if (rc != SQLITE_OK) return std::unexpected(sqlite_error(db_, rc));
        if (!stmt) break;  // only blanks or comments were left
        do {
            rc = step_statement(db_, stmt);
        } while (rc == SQLITE_ROW);
        if (rc != SQLITE_DONE) {
            DbError e = sqlite_error(db_, rc);
            sqlite3_finalize(stmt);
            return std::unexpected(std::move(e));
        }
        sqlite3_finalize(stmt);
        p = tail;
    }
    return {};
}

DbResult<SqlTransaction> Connection::transaction() {
    if (auto r = execute_batch("BEGIN IMMEDIATE"); !r) return std::unexpected(std::move(r.error()));
    return SqlTransaction(this);
}

std::int64_t Connection::last_insert_rowid() const { return sqlite3_last_insert_rowid(db_); }

std::int64_t Connection::changes() const { return sqlite3_changes64(db_); }

bool Connection::autocommit() const { return sqlite3_get_autocommit(db_) != 0; }

DbError Connection::last_error() const {
    return sqlite_error(db_, db_ ? sqlite3_extended_errcode(db_) : SQLITE_ERROR);
}

SqlTransaction::~SqlTransaction() {
    if (conn_ && !conn_->autocommit()) (void)conn_->execute_batch("ROLLBACK");
}

DbResult<void> SqlTransaction::commit() {
    Connection* c = std::exchange(conn_, nullptr);
    if (!c) return {};
    auto r = c->execute_batch("COMMIT");
    // A failed COMMIT can leave the transaction open (SQLITE_BUSY); do not leave it dangling.
    if (!r && !c->autocommit()) (void)c->execute_batch("ROLLBACK");
    return r;
}

DbResult<void> SqlTransaction::rollback() {
    Connection* c = std::exchange(conn_, nullptr);
    if (!c || c->autocommit()) return {};
    return c->execute_batch("ROLLBACK");
}

// ---------------------------------------------------------------------------------------------
// DatabaseConnection
// ---------------------------------------------------------------------------------------------

namespace {

// A second connection on the file at `file`, for a long read or write that should not hold the
// lock; none when it cannot be opened (the caller then runs under the lock).
std::optional<Connection> open_own_connection(const std::string& file, bool writable) {
    sqlite3* raw = nullptr;
    int flags = (writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX;
#ifdef SQLITE_OPEN_EXRESCODE
    flags |= SQLITE_OPEN_EXRESCODE;
#endif
    const int rc = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
    Connection conn(raw);
    if (rc != SQLITE_OK) return std::nullopt;
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    // The same settings the shared connection writes with (the cascades of `imports`, a sync on
    // every commit), and room for the pages of a write of a million rows: with SQLite's 2 MB the
    // index pages go out and come back for every few rows, and the write takes twice as long.
    if (writable &&
        !conn.execute_batch("PRAGMA foreign_keys = ON; PRAGMA synchronous = FULL; PRAGMA cache_size = -65536"))
        return std::nullopt;
    return conn;
}

// The shared connection's wait for the write lock while a writer of its own holds it: until that
// writer ends, however long, as a body waited for the lock before. Another process holding the
// file is waited for as SQLite waits (kBusyTimeoutMs in growing steps).
int wait_for_writer(void* arg, int count) {
    auto& writer = *static_cast<OwnWriterState*>(arg);
    {
        std::unique_lock state(writer.mutex);
        if (writer.writing) {
            if (HeldLock& held = held_lock; held.writer == &writer && may_wait_outside_lock(held)) {
                held.refused = true;
                return 0;
            }
            ++writer.waiting;
            writer.done.wait(state, [&] { return !writer.writing; });
            --writer.waiting;
            return 1;
        }
    }
    static constexpr int kDelays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    static constexpr int kTotals[] = {0, 1, 3, 8, 18, 33, 53, 78, 103, 128, 178, 228};
    constexpr int kSteps = static_cast<int>(std::size(kDelays));
    int delay = count < kSteps ? kDelays[count] : kDelays[kSteps - 1];
    const int prior = count < kSteps ? kTotals[count] : kTotals[kSteps - 1] + delay * (count - (kSteps - 1));
    if (prior + delay > kBusyTimeoutMs) delay = kBusyTimeoutMs - prior;
    if (delay <= 0) return 0;
    sqlite3_sleep(delay);
    return 1;
}

}  // namespace

struct DatabaseConnection::Shared {
    Shared(Connection c, std::string file) : conn(std::move(c)), own_file(std::move(file)) {}
    std::mutex mutex;
    std::atomic<bool> poisoned = false;  // set only while `mutex` is held
    Connection conn;

    // The database file, where connections of their own can go on beside `conn`: a file in
    // write-ahead log mode. Empty otherwise (in memory, or a rollback journal, where a reader
    // would hold up every commit and a writer every read).
    const std::string own_file;

    // One writer of its own at a time; a second waits here without holding up anyone else.
    std::mutex writer_turn;
    OwnWriterState writer;
    // Set when a writer has ended: the next holder of `mutex` gives `conn` back SQLite's own wait.
    std::atomic<bool> restore_busy_timeout = false;
    // Write transactions committed on `conn`, counted by its commit hook.
    std::atomic<std::uint64_t> commits = 0;

    // Texts of reads kept for the next identical read (`kept_read`), under `mutex`.
    struct KeptRead {
        ReadVersion version;
        std::string text;
    };
    std::map<std::string, KeptRead, std::less<>> kept;
    std::size_t kept_bytes = 0;

    // The keys of the reads ahead under way (`read_ahead`), under `ahead_mutex`; `ahead_done`
    // wakes the bodies waiting for one to end.
    std::mutex ahead_mutex;
    std::condition_variable ahead_done;
    std::vector<std::string> reading_ahead;
    int waiting_for_ahead = 0;
};

DatabaseConnection::ReadVersion DatabaseConnection::read_version(const Connection& conn) const {
    Shared& s = *shared_;
    if (&conn != &s.conn || !conn.autocommit()) return {};
    auto others = conn.query_value<std::int64_t>("PRAGMA data_version");
    if (!others) return {};
    return {.own_commits = s.commits, .others = *others, .known = true};
}

std::optional<std::string> DatabaseConnection::recall_read(const Connection& conn, std::string_view key,
                                                           ReadVersion& now) const {
    Shared& s = *shared_;
    // Read before the rows: a commit by another connection between the two changes the count the
    // next read sees, so a text is never kept under a count older than what it shows.
    now = read_version(conn);
    if (!now.known) return std::nullopt;
    auto found = s.kept.find(key);
    if (found == s.kept.end()) return std::nullopt;
    const ReadVersion& then = found->second.version;
    if (then.own_commits == now.own_commits && then.others == now.others) return found->second.text;
    s.kept_bytes -= found->second.text.size();
    s.kept.erase(found);
    return std::nullopt;
}

void DatabaseConnection::keep_read(std::string_view key, const ReadVersion& version, std::string text) const {
    Shared& s = *shared_;
    if (auto found = s.kept.find(key); found != s.kept.end()) {
        s.kept_bytes -= found->second.text.size();
        s.kept.erase(found);
    }
    if (text.size() > kept_read_bytes) return;
    // Every text kept under an older version is stale by now; and room is made by dropping the rest.
    for (auto it = s.kept.begin(); it != s.kept.end();) {
        const bool stale = it->second.version.own_commits != version.own_commits ||
                           it->second.version.others != version.others;
        if (stale || s.kept_bytes + text.size() > kept_read_bytes) {
            s.kept_bytes -= it->second.text.size();
            it = s.kept.erase(it);
        } else {
            ++it;
        }
    }
    s.kept_bytes += text.size();
    s.kept.emplace(std::string(key), Shared::KeptRead{version, std::move(text)});
}

void DatabaseConnection::run_read_ahead(std::string_view key,
                                        const std::function<std::optional<std::string>(const Connection&)>& read) const {
    Shared& s = *shared_;
    if (s.own_file.empty()) return;
    // The version goes before the rows, as for `kept_read`: the rows then show at least what it
    // counts, and a commit after it changes the version read at the end.
    ReadVersion before;
    {
        auto guard = lock();
        if (!guard) return;
        before = read_version(guard->connection());
        if (!before.known) return;
        if (auto found = s.kept.find(key); found != s.kept.end() && found->second.version == before) return;
    }
    std::optional<std::string> text;
    if (auto own = open_own_connection(s.own_file, false); own && own->execute_batch("BEGIN")) {
        text = read(*own);
        (void)own->execute_batch("COMMIT");
    }
    if (!text) return;
    auto guard = lock();
    if (!guard) return;
    const ReadVersion after = read_version(guard->connection());
    if (after == before) keep_read(key, before, std::move(*text));
}

std::optional<DatabaseConnection::ReadAheadClaim> DatabaseConnection::claim_read_ahead(std::string key) const {
    Shared& s = *shared_;
    std::lock_guard ahead(s.ahead_mutex);
    if (std::ranges::find(s.reading_ahead, key) != s.reading_ahead.end()) return std::nullopt;
    s.reading_ahead.push_back(key);
    return ReadAheadClaim(shared_, std::move(key));
}

// Ends the wait of the bodies that came meanwhile, once the text is kept or dropped.
DatabaseConnection::ReadAheadClaim::~ReadAheadClaim() {
    if (!shared_) return;
    {
        std::lock_guard ahead(shared_->ahead_mutex);
        if (auto found = std::ranges::find(shared_->reading_ahead, key_); found != shared_->reading_ahead.end())
            shared_->reading_ahead.erase(found);
    }
    shared_->ahead_done.notify_all();
}

void DatabaseConnection::wait_for_read_ahead(std::string_view key) const {
    Shared& s = *shared_;
    std::unique_lock ahead(s.ahead_mutex);
    const auto ended = [&] { return std::ranges::find(s.reading_ahead, key) == s.reading_ahead.end(); };
    if (ended()) return;
    ++s.waiting_for_ahead;
    s.ahead_done.wait(ahead, ended);
    --s.waiting_for_ahead;
}

int DatabaseConnection::waiting_for_read_ahead() const {
    std::lock_guard ahead(shared_->ahead_mutex);
    return shared_->waiting_for_ahead;
}

namespace {

int count_commit(void* commits) {
    static_cast<std::atomic<std::uint64_t>*>(commits)->fetch_add(1);
    return 0;  // the commit goes ahead
}

}  // namespace

DatabaseConnection DatabaseConnection::adopt(Connection conn) {
    std::string file;
    if (const char* name = conn ? sqlite3_db_filename(conn.handle(), "main") : nullptr; name && *name) {
        if (auto mode = conn.query_value<std::string>("PRAGMA journal_mode"); mode && *mode == "wal") file = name;
    }
    auto shared = std::make_shared<Shared>(std::move(conn), std::move(file));
    if (shared->conn) sqlite3_commit_hook(shared->conn.handle(), count_commit, &shared->commits);
    return DatabaseConnection(std::move(shared));
}

std::expected<DatabaseConnection::Guard, PoisonedLock> DatabaseConnection::lock() const {
    shared_->mutex.lock();
    if (shared_->poisoned) {
        shared_->mutex.unlock();
        return std::unexpected(PoisonedLock{});
    }
    if (shared_->restore_busy_timeout.exchange(false)) sqlite3_busy_timeout(shared_->conn.handle(), kBusyTimeoutMs);
    // A thread that already holds another database's lock keeps that one's record.
    const bool tracked = held_lock.db == nullptr;
    if (tracked)
        held_lock = HeldLock{.db = shared_->conn.handle(),
                             .mutex = &shared_->mutex,
                             .poisoned = &shared_->poisoned,
                             .restore_busy_timeout = &shared_->restore_busy_timeout,
                             .writer = &shared_->writer,
                             .commits = &shared_->commits,
                             .commits_at_start = shared_->commits};
    return Guard(shared_.get(), std::uncaught_exceptions(), tracked);
}

void DatabaseConnection::Guard::begin_run() const {
    if (!tracked_) return;
    HeldLock& held = held_lock;
    held.statements = 0;
    held.commits_at_start = shared_->commits;
    held.restartable = true;
    held.restart = false;
}

bool DatabaseConnection::Guard::must_run_again() const { return tracked_ && held_lock.restart; }

bool DatabaseConnection::is_poisoned() const { return shared_->poisoned; }

DatabaseConnection::Guard::~Guard() {
    if (!shared_) return;
    // More exceptions in flight than when the lock was taken: the holder is unwinding.
    if (std::uncaught_exceptions() > uncaught_) shared_->poisoned = true;
    if (tracked_) held_lock = HeldLock{};
    shared_->mutex.unlock();
}

Connection& DatabaseConnection::Guard::connection() const { return shared_->conn; }

std::expected<void, PoisonedLock> DatabaseConnection::run_snapshot(
    const std::function<void(const Connection&)>& body) const {
    if (is_poisoned()) return std::unexpected(PoisonedLock{});
    if (!shared_->own_file.empty()) {
        if (auto own = open_own_connection(shared_->own_file, false); own && own->execute_batch("BEGIN")) {
            body(*own);
            (void)own->execute_batch("COMMIT");
            return {};
        }
    }
    auto guard = lock();
    if (!guard) return std::unexpected(guard.error());
    body(guard->connection());
    return {};
}

std::expected<void, std::variant<PoisonedLock, DbError>> DatabaseConnection::run_writer(
    const std::function<void(SqlTransaction&)>& body) const {
    using Failure = std::variant<PoisonedLock, DbError>;
    Shared& shared = *shared_;
    std::unique_lock<std::mutex> turn(shared.writer_turn, std::defer_lock);
    std::optional<Connection> own;
    if (!shared.own_file.empty()) {
        turn.lock();
        own = open_own_connection(shared.own_file, true);
    }
    if (!own) {
        auto guard = lock();
        if (!guard) return std::unexpected(Failure(guard.error()));
        auto tx = guard->connection().transaction();
        if (!tx) return std::unexpected(Failure(std::move(tx.error())));
        body(*tx);
        return {};
    }

    // Declared before the transaction, so the transaction has ended (committed or rolled back)
    // before the statements waiting for it go on.
    struct WritingEnd {
        explicit WritingEnd(Shared& s) : shared(s) {}
        WritingEnd(const WritingEnd&) = delete;
        WritingEnd& operator=(const WritingEnd&) = delete;
        Shared& shared;
        ~WritingEnd() {
            {
                std::lock_guard state(shared.writer.mutex);
                shared.writer.writing = false;
            }
            shared.writer.done.notify_all();
            shared.restore_busy_timeout = true;
        }
    };
    std::optional<WritingEnd> writing_end;
    std::optional<SqlTransaction> tx;
    {
        // Under the lock no body of ours is between the statements of a write, so the write lock
        // is free (unless another process holds it); from here on a body that writes waits in
        // `wait_for_writer` instead of failing after the busy timeout.
        auto guard = lock();
        if (!guard) return std::unexpected(Failure(guard.error()));
        auto begun = own->transaction();
        if (!begun) return std::unexpected(Failure(std::move(begun.error())));
        tx.emplace(std::move(*begun));
        {
            std::lock_guard state(shared.writer.mutex);
            shared.writer.writing = true;
        }
        shared.writer.begun.notify_all();
        shared.restore_busy_timeout = false;
        sqlite3_busy_handler(shared.conn.handle(), wait_for_writer, &shared.writer);
        writing_end.emplace(shared);
    }
    body(*tx);
    return {};
}

bool DatabaseConnection::wait_until_writing(std::chrono::milliseconds bound) const {
    std::unique_lock state(shared_->writer.mutex);
    return shared_->writer.begun.wait_for(state, bound, [&] { return shared_->writer.writing; });
}

int DatabaseConnection::statements_waiting_for_writer() const {
    std::lock_guard state(shared_->writer.mutex);
    return shared_->writer.waiting;
}

}  // namespace vantrel
