#pragma once

// The one SQLite connection of the process, the lock that serialises every use of it, and the
// small typed layer (statements, rows, transactions) that command bodies run their SQL through.
//
// Database failures travel as `DbError` (the database error's own text plus what kind of failure
// it was); bodies turn them into their reply text through the mappers below, so the texts the
// page sees are produced in one place.

#include <chrono>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "error.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace vantrel {

// ---------------------------------------------------------------------------------------------
// Errors
// ---------------------------------------------------------------------------------------------

enum class DbErrorKind {
    Sqlite,                  // an SQLite call failed; `code` is its extended result code
    NoRows,                  // a query that must return one row returned none
    InvalidColumnType,       // a column's storage class does not fit the field reading it
    IntegerOutOfRange,       // an integer does not fit the field reading it
    InvalidColumnIndex,      // a row was asked for a column it does not have
    ExecuteReturnedResults,  // a statement run for its changes produced rows
    WrongParameterCount,     // the values bound do not match the statement's parameters
    MultipleStatements,      // one-statement calls were given several statements
    InvalidPath,             // the database path contains NUL
};

struct DbError {
    DbErrorKind kind = DbErrorKind::Sqlite;
    int code = 0;  // SQLite extended result code when kind == Sqlite, else 0
    std::string message;

    const std::string& text() const { return message; }
    bool is_no_rows() const { return kind == DbErrorKind::NoRows; }
    // SQLITE_CONSTRAINT family (foreign key, unique, check, not null, primary key).
    bool is_constraint() const;
};

template <class T>
using DbResult = std::expected<T, DbError>;

// The failure SQLite reports for a call on `db` that returned `rc` (`db` may be null).
DbError sqlite_error(sqlite3* db, int rc);

// The failure of locking a poisoned connection.
struct PoisonedLock {};

// Shared error mappers: the texts every body's database failures reach the page as.
std::string database_lock_error(const PoisonedLock&);
std::string database_error(const DbError& e);
std::string database_error_text(std::string text);
std::string prepare_error(const DbError& e);
std::string collect_error(const DbError& e);

// The same failures by kind, for bodies that hand an `Error` up: no row where one must be is not
// found, a unique or foreign-key violation a conflict, anything else storage. The texts are those
// of the mappers above.
ErrorKind error_kind(const DbError& e);
Error database_failure(const DbError& e);
Error database_failure(std::string_view context, const DbError& e);  // "{context}: {database text}"
Error database_lock_failure(const PoisonedLock&);
Error prepare_failure(const DbError& e);
Error collect_failure(const DbError& e);

// ---------------------------------------------------------------------------------------------
// Values
// ---------------------------------------------------------------------------------------------

enum class StorageClass { Null, Integer, Real, Text, Blob };
std::string_view storage_class_name(StorageClass c);

// An owned SQL value, for statements whose parameters are assembled at run time
// (partial updates and the like).
using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string, std::vector<std::uint8_t>>;

// A borrowed view of one column of the current row; valid until the statement steps or resets.
struct ValueRef {
    StorageClass type = StorageClass::Null;
    std::int64_t integer = 0;
    double real = 0.0;
    std::string_view text;
    std::span<const std::uint8_t> blob;
};

class Row;

namespace detail {

DbError invalid_column_type(StorageClass type, int index, std::string_view name);
DbError integer_out_of_range(std::int64_t value, int index);

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

template <class T>
struct is_expected : std::false_type {};
template <class T, class E>
struct is_expected<std::expected<T, E>> : std::true_type {};

// Conversions from a column to a field. Strict like the storage classes: text is never read as a
// number, a number never as text, NULL only into an optional; integers are range-checked.
template <class T>
struct FromSql;

template <>
struct FromSql<std::string> {
    static DbResult<std::string> convert(const ValueRef& v, int index, std::string_view name) {
        if (v.type != StorageClass::Text) return std::unexpected(invalid_column_type(v.type, index, name));
        return std::string(v.text);
    }
};

template <>
struct FromSql<bool> {
    static DbResult<bool> convert(const ValueRef& v, int index, std::string_view name) {
        if (v.type != StorageClass::Integer) return std::unexpected(invalid_column_type(v.type, index, name));
        return v.integer != 0;
    }
};

template <std::integral T>
    requires(!std::same_as<T, bool>)
struct FromSql<T> {
    static DbResult<T> convert(const ValueRef& v, int index, std::string_view name) {
        if (v.type != StorageClass::Integer) return std::unexpected(invalid_column_type(v.type, index, name));
        if (!std::in_range<T>(v.integer)) return std::unexpected(integer_out_of_range(v.integer, index));
        return static_cast<T>(v.integer);
    }
};

template <std::floating_point T>
struct FromSql<T> {
    static DbResult<T> convert(const ValueRef& v, int index, std::string_view name) {
        if (v.type == StorageClass::Real) return static_cast<T>(v.real);
        if (v.type == StorageClass::Integer) return static_cast<T>(v.integer);
        return std::unexpected(invalid_column_type(v.type, index, name));
    }
};

template <>
struct FromSql<std::vector<std::uint8_t>> {
    static DbResult<std::vector<std::uint8_t>> convert(const ValueRef& v, int index, std::string_view name) {
        if (v.type != StorageClass::Blob) return std::unexpected(invalid_column_type(v.type, index, name));
        return std::vector<std::uint8_t>(v.blob.begin(), v.blob.end());
    }
};

template <>
struct FromSql<SqlValue> {
    static DbResult<SqlValue> convert(const ValueRef& v, int, std::string_view) {
        switch (v.type) {
            case StorageClass::Null: return SqlValue{nullptr};
            case StorageClass::Integer: return SqlValue{v.integer};
            case StorageClass::Real: return SqlValue{v.real};
            case StorageClass::Text: return SqlValue{std::string(v.text)};
            case StorageClass::Blob: return SqlValue{std::vector<std::uint8_t>(v.blob.begin(), v.blob.end())};
        }
        return SqlValue{nullptr};
    }
};

template <class U>
struct FromSql<std::optional<U>> {
    static DbResult<std::optional<U>> convert(const ValueRef& v, int index, std::string_view name) {
        if (v.type == StorageClass::Null) return std::optional<U>{};
        auto inner = FromSql<U>::convert(v, index, name);
        if (!inner) return std::unexpected(std::move(inner.error()));
        return std::optional<U>(std::move(*inner));
    }
};

}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Rows
// ---------------------------------------------------------------------------------------------

// The current row of a stepping statement.
//
// `try_get<T>(i)` returns the value or the conversion failure. `get<T>(i)` is the convenient form
// for mapping a whole row into a record: it returns the value, or a default one and remembers the
// first failure; the query helpers (`query_row`, `query_map`, ...) check `error()` after the
// mapping and fail with it, so a record built from a bad row never escapes.
class Row {
public:
    explicit Row(sqlite3_stmt* stmt) : stmt_(stmt) {}

    int column_count() const;
    std::string_view column_name(int index) const;
    DbResult<ValueRef> value(int index) const;

    template <class T>
    DbResult<T> try_get(int index) const {
        auto v = value(index);
        if (!v) return std::unexpected(std::move(v.error()));
        return detail::FromSql<T>::convert(*v, index, column_name(index));
    }

    template <class T>
    T get(int index) {
        auto r = try_get<T>(index);
        if (r) return std::move(*r);
        if (!error_) error_ = std::move(r.error());
        return T{};
    }

    const std::optional<DbError>& error() const { return error_; }

private:
    sqlite3_stmt* stmt_;
    std::optional<DbError> error_;
};

namespace detail {

// Runs a row mapper that returns either T or DbResult<T> on a fresh row, then applies the row's
// remembered conversion failure.
template <class F>
auto map_row(F& f, Row& row) {
    using R = std::invoke_result_t<F&, Row&>;
    if constexpr (is_expected<R>::value) {
        using T = typename R::value_type;
        R r = f(row);
        if (row.error()) return DbResult<T>(std::unexpected(*row.error()));
        if (!r) return DbResult<T>(std::unexpected(DbError(r.error())));
        return DbResult<T>(std::move(*r));
    } else {
        using T = R;
        T value = f(row);
        if (row.error()) return DbResult<T>(std::unexpected(*row.error()));
        return DbResult<T>(std::move(value));
    }
}

template <class F>
using mapped_t = typename decltype(map_row(std::declval<F&>(), std::declval<Row&>()))::value_type;

}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Statements
// ---------------------------------------------------------------------------------------------

class Connection;

// A prepared statement, finalised when it goes out of scope.
class Statement {
public:
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& o) noexcept : db_(o.db_), stmt_(std::exchange(o.stmt_, nullptr)) {}
    Statement& operator=(Statement&& o) noexcept;
    ~Statement();

    int parameter_count() const;
    int column_count() const;
    std::string_view column_name(int index) const;

    // Resets the statement, clears earlier bindings and binds `args` to ?1, ?2, ...; the number
    // of values must match the statement's parameters.
    template <class... Args>
    DbResult<void> bind(const Args&... args) {
        if (auto r = begin_bind(static_cast<int>(sizeof...(Args))); !r) return r;
        int index = 0;
        DbResult<void> result;
        ((result ? (result = bind_one(++index, args), 0) : 0), ...);
        return result;
    }
    DbResult<void> bind_values(std::span<const SqlValue> values);

    // One step: true when a row is ready (see `row()`), false when the statement is done.
    DbResult<bool> step();
    Row row() const { return Row(stmt_); }
    void reset();

    // Runs a statement for its changes; a statement that yields rows is refused. The values
    // outlive the step, so SQLite reads text and blobs where they stand rather than copying each;
    // the bindings are cleared before it returns, so none is left pointing at them.
    template <class... Args>
    DbResult<std::int64_t> execute(const Args&... args) {
        const Borrowing borrowing(*this);
        if (auto b = bind(args...); !b) return std::unexpected(std::move(b.error()));
        return execute_bound();
    }

    // Maps every row; the first row that fails to convert aborts the query with that failure.
    template <class F, class... Args>
    DbResult<std::vector<detail::mapped_t<F>>> query_map(F&& f, const Args&... args) {
        if (auto b = bind(args...); !b) return std::unexpected(std::move(b.error()));
        return collect(f);
    }

    // Maps the first row; no row is "Query returned no rows".
    template <class F, class... Args>
    DbResult<detail::mapped_t<F>> query_row(F&& f, const Args&... args) {
        auto r = query_optional(f, args...);
        if (!r) return std::unexpected(std::move(r.error()));
        if (!*r) return std::unexpected(no_rows_error());
        return std::move(**r);
    }

    // Maps the first row, or nothing when there is none.
    template <class F, class... Args>
    DbResult<std::optional<detail::mapped_t<F>>> query_optional(F&& f, const Args&... args) {
        using T = detail::mapped_t<F>;
        if (auto b = bind(args...); !b) return std::unexpected(std::move(b.error()));
        auto stepped = step();
        if (!stepped) {
            reset();
            return std::unexpected(std::move(stepped.error()));
        }
        if (!*stepped) {
            reset();
            return std::optional<T>{};
        }
        Row row(stmt_);
        auto mapped = detail::map_row(f, row);
        reset();
        if (!mapped) return std::unexpected(std::move(mapped.error()));
        return std::optional<T>(std::move(*mapped));
    }

    // Collects the rows of a statement that is already bound.
    template <class F>
    DbResult<std::vector<detail::mapped_t<F>>> collect(F&& f) {
        std::vector<detail::mapped_t<F>> out;
        for (;;) {
            auto stepped = step();
            if (!stepped) {
                reset();
                return std::unexpected(std::move(stepped.error()));
            }
            if (!*stepped) break;
            Row row(stmt_);
            auto mapped = detail::map_row(f, row);
            if (!mapped) {
                reset();
                return std::unexpected(std::move(mapped.error()));
            }
            out.push_back(std::move(*mapped));
        }
        reset();
        return out;
    }

    DbResult<std::int64_t> execute_bound();

    sqlite3_stmt* handle() const { return stmt_; }

private:
    friend class Connection;
    Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}

    // While it lives, text and blobs are bound without a copy of their own.
    class Borrowing {
    public:
        explicit Borrowing(Statement& statement) : statement_(statement) { statement_.borrowed_ = true; }
        ~Borrowing() { statement_.end_borrowing(); }
        Borrowing(const Borrowing&) = delete;
        Borrowing& operator=(const Borrowing&) = delete;

    private:
        Statement& statement_;
    };
    void end_borrowing();

    static DbError no_rows_error();
    DbResult<void> begin_bind(int given);
    DbResult<void> bind_null(int index);
    DbResult<void> bind_int64(int index, std::int64_t v);
    DbResult<void> bind_double(int index, double v);
    DbResult<void> bind_text(int index, std::string_view v);
    DbResult<void> bind_blob(int index, std::span<const std::uint8_t> v);

    DbResult<void> bind_one(int index, std::nullptr_t) { return bind_null(index); }
    DbResult<void> bind_one(int index, std::nullopt_t) { return bind_null(index); }
    DbResult<void> bind_one(int index, bool v) { return bind_int64(index, v ? 1 : 0); }
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    DbResult<void> bind_one(int index, T v) {
        static_assert(sizeof(T) < sizeof(std::uint64_t) || std::is_signed_v<T>,
                      "64-bit unsigned values do not fit an SQLite integer; convert them first");
        return bind_int64(index, static_cast<std::int64_t>(v));
    }
    template <std::floating_point T>
    DbResult<void> bind_one(int index, T v) {
        return bind_double(index, static_cast<double>(v));
    }
    DbResult<void> bind_one(int index, const std::string& v) { return bind_text(index, v); }
    DbResult<void> bind_one(int index, std::string_view v) { return bind_text(index, v); }
    DbResult<void> bind_one(int index, const char* v) {
        return v ? bind_text(index, v) : bind_null(index);
    }
    DbResult<void> bind_one(int index, const std::vector<std::uint8_t>& v) { return bind_blob(index, v); }
    DbResult<void> bind_one(int index, std::span<const std::uint8_t> v) { return bind_blob(index, v); }
    DbResult<void> bind_one(int index, const SqlValue& v);
    template <class T>
    DbResult<void> bind_one(int index, const std::optional<T>& v) {
        return v ? bind_one(index, *v) : bind_null(index);
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    bool borrowed_ = false;
};

// ---------------------------------------------------------------------------------------------
// Connection and transactions
// ---------------------------------------------------------------------------------------------

class SqlTransaction;

// An open SQLite connection, closed when it goes out of scope. Bodies reach it only through the
// lock of `DatabaseConnection`.
class Connection {
public:
    Connection() = default;
    explicit Connection(sqlite3* db) : db_(db) {}
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Connection(Connection&& o) noexcept : db_(std::exchange(o.db_, nullptr)) {}
    Connection& operator=(Connection&& o) noexcept;
    ~Connection();

    // Prepares exactly one statement.
    DbResult<Statement> prepare(std::string_view sql) const;

    // Runs one statement for its changes; returns the number of rows changed.
    template <class... Args>
    DbResult<std::int64_t> execute(std::string_view sql, const Args&... args) const {
        auto st = prepare(sql);
        if (!st) return std::unexpected(std::move(st.error()));
        return st->execute(args...);
    }
    DbResult<std::int64_t> execute_values(std::string_view sql, std::span<const SqlValue> values) const;

    // Runs any number of statements with no parameters (scripts, pragmas that return rows).
    DbResult<void> execute_batch(std::string_view sql) const;

    template <class F, class... Args>
    DbResult<detail::mapped_t<F>> query_row(std::string_view sql, F&& f, const Args&... args) const {
        auto st = prepare(sql);
        if (!st) return std::unexpected(std::move(st.error()));
        return st->query_row(f, args...);
    }

    template <class F, class... Args>
    DbResult<std::optional<detail::mapped_t<F>>> query_optional(std::string_view sql, F&& f,
                                                                const Args&... args) const {
        auto st = prepare(sql);
        if (!st) return std::unexpected(std::move(st.error()));
        return st->query_optional(f, args...);
    }

    template <class F, class... Args>
    DbResult<std::vector<detail::mapped_t<F>>> query_map(std::string_view sql, F&& f, const Args&... args) const {
        auto st = prepare(sql);
        if (!st) return std::unexpected(std::move(st.error()));
        return st->query_map(f, args...);
    }

    // A single value of the first column of the first row.
    template <class T, class... Args>
    DbResult<T> query_value(std::string_view sql, const Args&... args) const {
        return query_row(sql, [](Row& r) { return r.try_get<T>(0); }, args...);
    }

    // BEGIN IMMEDIATE: the transaction holds the database's write lock from its start, so a
    // writer on a connection of its own (`DatabaseConnection::with_writer`) is waited for at the
    // start rather than refused half-way. It rolls back unless committed.
    DbResult<SqlTransaction> transaction();

    std::int64_t last_insert_rowid() const;
    std::int64_t changes() const;
    bool autocommit() const;

    // The failure SQLite reports for the last call on this connection.
    DbError last_error() const;

    sqlite3* handle() const { return db_; }
    explicit operator bool() const { return db_ != nullptr; }

private:
    sqlite3* db_ = nullptr;
};

class SqlTransaction {
public:
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;
    SqlTransaction(SqlTransaction&& o) noexcept : conn_(std::exchange(o.conn_, nullptr)) {}
    SqlTransaction& operator=(SqlTransaction&&) = delete;
    ~SqlTransaction();

    DbResult<void> commit();
    DbResult<void> rollback();

    Connection& connection() const { return *conn_; }
    Connection* operator->() const { return conn_; }

private:
    friend class Connection;
    explicit SqlTransaction(Connection* conn) : conn_(conn) {}
    Connection* conn_;
};

// ---------------------------------------------------------------------------------------------
// The shared, lockable handle
// ---------------------------------------------------------------------------------------------

// The one database handle of the process: a shared handle to a mutex guarding one connection.
// Copies refer to the same mutex and connection.
//
// A body that unwinds with an exception while holding the lock poisons the mutex for the rest of
// the process: its statements may have stopped half-way, and every later lock answers with the
// poisoned failure instead of running on top of that. Ordinary error results never poison.
//
// Two long steps run on a connection of their own instead, so that the other commands do not wait
// for them: a read of many rows (`with_snapshot`) and a write of many rows (`with_writer`). The
// write-ahead log lets readers go on beside one writer; a file without it (or a database in memory)
// runs them under the lock like any other body.
class DatabaseConnection {
    struct Shared;

public:
    class Guard {
    public:
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        Guard(Guard&& o) noexcept
            : shared_(std::exchange(o.shared_, nullptr)), uncaught_(o.uncaught_), tracked_(o.tracked_) {}
        Guard& operator=(Guard&&) = delete;
        ~Guard();

        Connection& connection() const;
        Connection& operator*() const { return connection(); }
        Connection* operator->() const { return &connection(); }

    private:
        friend class DatabaseConnection;
        // A run of a body through `with_lock`, which may run it again: see there.
        void begin_run() const;
        bool must_run_again() const;
        Guard(Shared* shared, int uncaught, bool tracked) : shared_(shared), uncaught_(uncaught), tracked_(tracked) {}
        Shared* shared_;
        int uncaught_;
        bool tracked_;  // the thread's record of the lock it holds is this guard's
    };

    // Wraps an open connection (schema already applied) behind a new, free mutex.
    static DatabaseConnection adopt(Connection conn);

    // Waits for the mutex; fails at once, releasing it, when it is poisoned.
    std::expected<Guard, PoisonedLock> lock() const;

    // Whether a body has poisoned the lock; never waits for the mutex.
    bool is_poisoned() const;

    // Locks, runs `body(Connection&)` and releases the lock when it returns. `body` returns
    // std::expected<T, Error> or std::expected<T, std::string>; a poisoned lock answers with
    // `database_lock_failure` (or its text).
    //
    // A body that meets a long write of its own (`with_writer`) before it has written anything
    // waits for it without the lock, so that the other commands' reads go on meanwhile, also when
    // it has read first. Should another body write before it has the lock back, what it read may be
    // stale: its statements then fail and it runs again from its start, having changed nothing. So
    // a body may run more than once; what it does besides its statements (it should do little)
    // must bear that, and it must not use up what it captured before its first write.
    template <class F>
    auto with_lock(F&& body) const -> std::invoke_result_t<F&, Connection&> {
        using R = std::invoke_result_t<F&, Connection&>;
        auto guard = lock();
        if (!guard) return lock_failure<R>(guard.error());
        for (;;) {
            guard->begin_run();
            R result = body(guard->connection());
            if (!guard->must_run_again()) return result;
        }
    }

    // Runs `body(const Connection&)` inside one read transaction on a connection of its own: every
    // statement of it sees the database as it was committed when the first one ran, and the other
    // commands neither wait for it nor are waited for. For reads that take long (all the rows of a
    // big import). A poisoned lock answers as `with_lock` does.
    template <class F>
    auto with_snapshot(F&& body) const -> std::invoke_result_t<F&, const Connection&> {
        using R = std::invoke_result_t<F&, const Connection&>;
        std::optional<R> result;
        if (auto ran = run_snapshot([&](const Connection& conn) { result.emplace(body(conn)); }); !ran)
            return lock_failure<R>(ran.error());
        return std::move(*result);
    }

    // Runs `body(SqlTransaction&)` in one write transaction on a connection of its own, for writes
    // that take long (the rows of a big import): the other commands' reads go on meanwhile and see
    // the database as it was until the body commits. The body commits the transaction itself;
    // returning without committing rolls everything back. The transaction begins while no command
    // of ours is between the statements of a write, and a command that writes meanwhile waits for
    // the body to end, as it would wait for the lock; one that has written nothing yet waits
    // without holding the lock (see `with_lock`), so the reads after it are not held up. A
    // transaction that cannot
    // begin answers "{context}: {database text}".
    template <class F>
    auto with_writer(std::string_view context, F&& body) const -> std::invoke_result_t<F&, SqlTransaction&> {
        using R = std::invoke_result_t<F&, SqlTransaction&>;
        std::optional<R> result;
        auto ran = run_writer([&](SqlTransaction& tx) { result.emplace(body(tx)); });
        if (!ran) {
            if (const auto* poisoned = std::get_if<PoisonedLock>(&ran.error())) return lock_failure<R>(*poisoned);
            const auto& e = std::get<DbError>(ran.error());
            if constexpr (std::is_same_v<typename R::error_type, Error>)
                return R(std::unexpect, database_failure(context, e));
            else
                return R(std::unexpect, std::string(context) + ": " + e.text());
        }
        return std::move(*result);
    }

    // The text `read(conn)` answers (std::expected<std::string, E>), or the text the last read under
    // the same key answered when nothing has been committed to the database since: not on this
    // connection (its commit hook counts) nor on any other, of this process or another (SQLite's
    // `PRAGMA data_version`). Only from a body of `with_lock` on this handle, which holds the lock
    // the kept texts live under. A body inside a transaction of its own reads afresh and keeps
    // nothing. The kept texts together stay within `kept_read_bytes`; a longer one is not kept.
    static constexpr std::size_t kept_read_bytes = 32u << 20;
    template <class F>
    auto kept_read(const Connection& conn, std::string_view key, F&& read) const
        -> std::invoke_result_t<F&, const Connection&> {
        ReadVersion version;
        if (auto kept = recall_read(conn, key, version)) return std::move(*kept);
        auto text = read(conn);
        if (text && version.known) keep_read(key, version, *text);
        return text;
    }

    // A read ahead under one key (see `read_ahead`), under way from its claim until it has been
    // read or the claim is dropped: bodies that wait for it (`wait_for_read_ahead`) wait that long.
    class ReadAheadClaim {
    public:
        ReadAheadClaim(ReadAheadClaim&& o) noexcept : shared_(std::move(o.shared_)), key_(std::move(o.key_)) {}
        ReadAheadClaim& operator=(ReadAheadClaim&&) = delete;
        ReadAheadClaim(const ReadAheadClaim&) = delete;
        ~ReadAheadClaim();

    private:
        friend class DatabaseConnection;
        ReadAheadClaim(std::shared_ptr<Shared> shared, std::string key) : shared_(std::move(shared)), key_(std::move(key)) {}
        std::shared_ptr<Shared> shared_;
        std::string key_;
    };

    // Claims `key` for a read ahead, at once, so that a body about to read the same rows waits for
    // it from now on, also while the thread that will read it is still starting; none when one is
    // under way already.
    std::optional<ReadAheadClaim> claim_read_ahead(std::string key) const;

    // Reads now, on a connection of its own, the text a later `kept_read` under the claimed key
    // would read (`read(conn)` answers std::expected<std::string, E>), and keeps it as that read
    // would, unless something was committed while it read: then it is dropped, and the later read
    // reads afresh. For a read the page is about to ask for, done while nobody waits for it; the
    // lock is held only for a look at the database's version before and after. Nothing is read
    // when the text is kept already, nor without a connection of its own (in memory, a rollback
    // journal). The claim ends when it returns.
    template <class F>
    void read_ahead(ReadAheadClaim claim, F&& read) const {
        run_read_ahead(claim.key_, [&](const Connection& conn) -> std::optional<std::string> {
            auto text = read(conn);
            if (!text) return std::nullopt;
            return std::move(*text);
        });
    }
    // Waits while a `read_ahead` under `key` reads, so that a body about to read the same rows
    // finds them kept instead of reading them twice. Never with the lock held: the read ahead
    // takes it to keep its text.
    void wait_for_read_ahead(std::string_view key) const;
    // How many bodies wait in `wait_for_read_ahead` (for tests).
    int waiting_for_read_ahead() const;

    // How many statements of the shared connection wait for a writer of `with_writer` to end (for
    // tests). A body that has written nothing yet waits without the lock, so reads go on.
    int statements_waiting_for_writer() const;
    // Waits, at most `bound`, until a writer of `with_writer` has begun its transaction on a
    // connection of its own and not ended it; whether one has (for tests and benchmarks that time
    // what meets a long write). A writer that runs under the lock (no write-ahead log) never counts.
    bool wait_until_writing(std::chrono::milliseconds bound) const;

private:
    explicit DatabaseConnection(std::shared_ptr<Shared> s) : shared_(std::move(s)) {}

    template <class R>
    static R lock_failure(const PoisonedLock& p) {
        if constexpr (std::is_same_v<typename R::error_type, Error>)
            return R(std::unexpect, database_lock_failure(p));
        else
            return R(std::unexpect, database_lock_error(p));
    }

    // What the database held when a kept text was read: commits on this connection, and SQLite's
    // count of commits by the others as this connection saw it.
    struct ReadVersion {
        std::uint64_t own_commits = 0;
        std::int64_t others = 0;
        bool known = false;
        bool operator==(const ReadVersion&) const = default;
    };
    ReadVersion read_version(const Connection& conn) const;
    std::optional<std::string> recall_read(const Connection& conn, std::string_view key, ReadVersion& now) const;
    void keep_read(std::string_view key, const ReadVersion& version, std::string text) const;
    void run_read_ahead(std::string_view key,
                        const std::function<std::optional<std::string>(const Connection&)>& read) const;

    std::expected<void, PoisonedLock> run_snapshot(const std::function<void(const Connection&)>& body) const;
    std::expected<void, std::variant<PoisonedLock, DbError>> run_writer(
        const std::function<void(SqlTransaction&)>& body) const;

    std::shared_ptr<Shared> shared_;
};

}  // namespace vantrel
