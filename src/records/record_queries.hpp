#pragma once
// What the record command bodies share: new record ids, and the statements that a record's one
// declaration (ipc/record.hpp) spells out, so no body types a column list of its own. A record's
// keys are its table's column names.
//
//   select_from<Vendor>("vendors")               SELECT id, vendor_name, ... FROM vendors
//   insert_record(conn, "vendors", vendor, {"total_spend", ...})
//                                                INSERT of every field but those named, whose
//                                                columns keep the table's defaults
//   update_given_fields(conn, "vendors", input, now)
//                                                UPDATE of the fields the input gives (and of any
//                                                column worked out from them), and updated_at
//   query_json<Vendor>(conn, sql, args...)       the rows as the reply's JSON array
//
// and, on top of those, whole bodies (insert_new, insert_and_read_back, find_by_id, list_all,
// update_and_read_back, delete_by_id), so a plain record command is one call:
//
//   Result<std::optional<Vendor>> get_vendor(std::string id, DatabaseConnection& db) {
//       return find_by_id<Vendor>(db, "vendors", id);
//   }

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <fmt/format.h>

#include "database/connection.hpp"
#include "records/row_json.hpp"
#include "records/row_mapping.hpp"
#include "records/timestamp.hpp"

namespace vantrel {

// A random version-4 UUID in hyphenated lower-case text (36 characters), from the system's
// cryptographically secure random source.
std::string new_record_id();

// "{context}: {database text}", the form of the bodies that put a phrase before the cause.
inline Error with_context(std::string_view context, const DbError& e) { return database_failure(context, e); }

// "SELECT <R's columns in declaration order> FROM <table>"; callers add WHERE and ORDER BY.
template <ipc::Record R>
std::string select_from(std::string_view table) {
    return fmt::format("SELECT {} FROM {}", select_columns<R>(), table);
}

// A field's value as it is bound: flags as 0/1, an empty optional as NULL.
template <class T>
SqlValue sql_value(const T& value) {
    if constexpr (ipc::is_optional_v<T>) {
        return value ? sql_value(*value) : SqlValue(nullptr);
    } else if constexpr (std::is_same_v<T, bool>) {
        return SqlValue(std::int64_t{value ? 1 : 0});
    } else if constexpr (std::is_integral_v<T>) {
        return SqlValue(static_cast<std::int64_t>(value));
    } else if constexpr (std::is_floating_point_v<T>) {
        return SqlValue(static_cast<double>(value));
    } else {
        return SqlValue(std::string(value));
    }
}

// Inserts `record` into `table`, one column per field. The fields named in `defaulted` are left
// out, so their columns take the table's defaults; every other field is stored as it is, an
// empty optional as NULL (not the column's default). Naming a field R does not have is a fault in
// the caller, not in the data: it throws.
template <ipc::Record R>
DbResult<std::int64_t> insert_record(const Connection& conn, std::string_view table, const R& record,
                                     std::initializer_list<std::string_view> defaulted = {}) {
    std::string columns;
    std::string parameters;
    std::vector<SqlValue> values;
    values.reserve(ipc::field_count<R>);
    std::size_t left_out = 0;
    ipc::for_each_field<R>([&](std::size_t, const auto& field) {
        if (std::ranges::find(defaulted, field.key) != defaulted.end()) {
            ++left_out;
            return;
        }
        if (!values.empty()) {
            columns += ", ";
            parameters += ", ";
        }
        columns += field.key;
        parameters += '?';
        values.push_back(sql_value(field.of(record)));
    });
    if (left_out != defaulted.size()) throw std::logic_error("insert leaves out a column the record does not have");
    return conn.execute_values(fmt::format("INSERT INTO {} ({}) VALUES ({})", table, columns, parameters), values);
}

// A column whose new value the body works out from the changes, set along with them.
struct ColumnValue {
    std::string_view column;
    SqlValue value;
};

// Sets, on the row of `table` whose id is `changes.id`, every field of `changes` that is given
// (in declaration order), then the `worked_out` columns, then `updated_at`. An empty optional,
// whether the key was absent or null, leaves its column as it is; so nothing can be set back to
// NULL here. An unknown id changes nothing and is not an error.
template <ipc::Record C>
DbResult<std::int64_t> update_given_fields(const Connection& conn, std::string_view table, const C& changes,
                                           std::string_view updated_at,
                                           std::initializer_list<ColumnValue> worked_out = {}) {
    std::string assignments;
    std::vector<SqlValue> values;
    values.reserve(ipc::field_count<C> + worked_out.size() + 1);
    ipc::for_each_field<C>([&](std::size_t, const auto& field) {
        if (field.key == "id") return;
        const auto& value = field.of(changes);
        if constexpr (ipc::is_optional_v<decltype(value)>) {
            if (!value) return;
        }
        assignments += field.key;
        assignments += " = ?, ";
        values.push_back(sql_value(value));
    });
    for (const auto& [column, value] : worked_out) {
        assignments += column;
        assignments += " = ?, ";
        values.push_back(value);
    }
    assignments += "updated_at = ?";
    values.emplace_back(std::string(updated_at));
    values.emplace_back(changes.id);
    return conn.execute_values(fmt::format("UPDATE {} SET {} WHERE id = ?", table, assignments), values);
}

// Runs a query whose columns are R's fields and answers the rows as R's JSON array; any failure
// (prepare, bind, step, a row that does not fit) is the database's error as it stands.
template <ipc::Record R, class... Args>
DbResult<ipc::JsonList<R>> query_json(const Connection& conn, std::string_view sql, const Args&... args) {
    auto st = conn.prepare(sql);
    if (!st) return std::unexpected(std::move(st.error()));
    if (auto bound = st->bind(args...); !bound) return std::unexpected(std::move(bound.error()));
    return collect_json<R>(*st);
}

// The list query whose three failure points each carry their own text: a failed prepare is
// "Failed to prepare statement: {}", a failed bind (the query cannot be started) is
// "{start_context}: {}", a failed step or a row that does not fit is "Failed to collect results:
// {}"; the first bad row abandons the whole list. `expected_rows` (0: unknown) sizes the reply.
template <ipc::Record R, class... Args>
Result<ipc::JsonList<R>> list_records(const Connection& conn, std::string_view sql,
                                      std::string_view start_context, std::size_t expected_rows,
                                      const Args&... args) {
    auto st = conn.prepare(sql);
    if (!st) return std::unexpected(prepare_failure(st.error()));
    if (auto bound = st->bind(args...); !bound) return std::unexpected(with_context(start_context, bound.error()));
    auto rows = collect_json<R>(*st, expected_rows);
    if (!rows) return std::unexpected(collect_failure(rows.error()));
    return std::move(*rows);
}

// ---- whole bodies ------------------------------------------------------------------------------
// Each locks the connection for all of its statements. Failures are the database's own text
// unless a context phrase is given.

// Stores `record` (see insert_record) and answers with it as built, not read back; a failure is
// "{context}: {database text}".
template <ipc::Record R>
Result<R> insert_new(DatabaseConnection& db, std::string_view table, R record,
                     std::string_view context,
                     std::initializer_list<std::string_view> defaulted = {}) {
    return db.with_lock([&](Connection& conn) -> Result<R> {
        if (auto r = insert_record(conn, table, record, defaulted); !r) return std::unexpected(with_context(context, r.error()));
        return std::move(record);
    });
}

// The row of `table` with that id, on a locked connection; a missing row is "Query returned no rows".
template <ipc::Record R>
Result<R> read_by_id(const Connection& conn, std::string_view table, const std::string& id) {
    auto found = conn.query_row(select_from<R>(table) + " WHERE id = ?1", record_from_row<R>, id);
    if (!found) return std::unexpected(database_failure(found.error()));
    return std::move(*found);
}

// Stores the record `make(now)` builds under the lock (so ids and times follow the order of the
// writes) and answers with the row as the database then holds it. A failed read-back leaves the
// row stored.
template <ipc::Record R, class Make>
Result<R> insert_and_read_back(DatabaseConnection& db, std::string_view table,
                               std::initializer_list<std::string_view> defaulted, Make make) {
    return db.with_lock([&](Connection& conn) -> Result<R> {
        const R record = make(utc_now_rfc3339());
        if (auto r = insert_record(conn, table, record, defaulted); !r) return std::unexpected(database_failure(r.error()));
        return read_by_id<R>(conn, table, record.id);
    });
}

// Sets the given fields of `changes` (see update_given_fields) and answers with the row read
// back; an unknown id fails the read-back with "Query returned no rows".
template <ipc::Record R, ipc::Record C>
Result<R> update_and_read_back(DatabaseConnection& db, std::string_view table, const C& changes) {
    return db.with_lock([&](Connection& conn) -> Result<R> {
        if (auto r = update_given_fields(conn, table, changes, utc_now_rfc3339()); !r)
            return std::unexpected(database_failure(r.error()));
        return read_by_id<R>(conn, table, changes.id);
    });
}

// The row of `table` with that id, or nothing.
template <ipc::Record R>
Result<std::optional<R>> find_by_id(DatabaseConnection& db, std::string_view table,
                                    const std::string& id) {
    return db.with_lock([&](Connection& conn) -> Result<std::optional<R>> {
        auto found = conn.query_optional(select_from<R>(table) + " WHERE id = ?1", record_from_row<R>, id);
        if (!found) return std::unexpected(database_failure(found.error()));
        return std::move(*found);
    });
}

// Every row of `table` as R's JSON array, in `order_by` order.
template <ipc::Record R>
Result<ipc::JsonList<R>> list_all(DatabaseConnection& db, std::string_view table,
                                  std::string_view order_by) {
    return db.with_lock([&](Connection& conn) -> Result<ipc::JsonList<R>> {
        auto rows = query_json<R>(conn, select_from<R>(table) + " ORDER BY " + std::string(order_by));
        if (!rows) return std::unexpected(database_failure(rows.error()));
        return std::move(*rows);
    });
}

// Deleting an id that matches no row succeeds.
Result<void> delete_by_id(DatabaseConnection& db, std::string_view table, const std::string& id);

// The rows a LIMIT lets through, for sizing a reply: none for a negative limit (SQLite's "no
// limit"), whose row count is unknown.
inline std::size_t rows_up_to(std::int64_t limit) { return limit > 0 ? static_cast<std::size_t>(limit) : 0; }

}  // namespace vantrel
