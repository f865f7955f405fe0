/*
 * Gives the tests an in-memory database with one business row, a fixed instant and short builders
 * for QuickBooks records. `Db` opens the database and seeds it; tests then change it with `exec`
 * and read it back through `rows` and `count`. Each of these takes the connection lock for its own
 * call and throws on an SQL error, so a bad statement fails the test where it stands. `batch_time`
 * and `kBatchStamp` are the same instant in two forms and must change together.
 */
#pragma once

// Shared by the QuickBooks writer and sync tests: a fresh database with one business, a pinned
// clock, records built in code, and rows read back as text ("NULL" for an absent value).

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "database/open.hpp"
#include "quickbooks/records.hpp"
#include "services/clock.hpp"

namespace vantrel::qbotest {

using namespace std::chrono_literals;

// 09:00 on 1 March 2026 in a zone ten hours ahead of UTC.
inline std::chrono::system_clock::time_point batch_time() {
    // 23:00 UTC on 28 February: the UTC date and the local date differ, so a date taken in the
    // wrong zone shows up in the expected rows.
    return std::chrono::sys_days{std::chrono::year{2026} / 2 / 28} + 23h;
}
inline constexpr const char* kBatchStamp = "2026-02-28T23:00:00+00:00";

struct Db {
    Db() {
        // In SQLite each `:memory:` connection is a database of its own, so no two `Db` objects
        // share rows.
        auto opened = open_database_connection(":memory:");
        if (!opened) throw std::runtime_error(opened.error().chain());
        // Shared ownership lets a test hand the same connection to a router and still query it.
        db = std::make_shared<DatabaseConnection>(std::move(*opened));
        exec("INSERT INTO business (id, name, created_at, updated_at) VALUES ('biz-1', 'Biz', 'x', 'x')");
    }

    void exec(const std::string& sql) const {
        auto guard = db->lock();
        if (!guard) throw std::runtime_error("poisoned");
        if (auto r = (*guard)->execute_batch(sql); !r) throw std::runtime_error(sql + ": " + r.error().text());
    }

    // Every row of `sql`, its columns joined by '|'.
    std::vector<std::string> rows(const std::string& sql) const {
        auto guard = db->lock();
        if (!guard) throw std::runtime_error("poisoned");
        auto r = (*guard)->query_map(sql, [](Row& row) {
            std::string line;
            for (int i = 0; i < row.column_count(); ++i) {
                // The bar goes between columns, not before the first: two columns 'inv_1' and
                // 200.0 read as "inv_1|200".
                if (i) line += '|';
                auto v = row.try_get<SqlValue>(i);
                // A column that cannot be read leaves nothing after its bar, which keeps it
                // distinct from a null, written as "NULL".
                if (!v) continue;
                if (std::holds_alternative<std::nullptr_t>(*v)) line += "NULL";
                else if (auto* n = std::get_if<std::int64_t>(&*v)) line += std::to_string(*n);
                else if (auto* d = std::get_if<double>(&*v)) line += fmt::format("{}", *d);
                else if (auto* s = std::get_if<std::string>(&*v)) line += *s;
            }
            return line;
        });
        if (!r) throw std::runtime_error(sql + ": " + r.error().text());
        return *r;
    }

    std::int64_t count(const std::string& table) const {
        auto guard = db->lock();
        // SQL cannot bind a table name as a parameter, so it is joined into the text.
        auto r = (*guard)->query_value<std::int64_t>("SELECT COUNT(*) FROM " + table);
        if (!r) throw std::runtime_error(r.error().text());
        return *r;
    }

    std::shared_ptr<DatabaseConnection> db;
    FixedClock clock{batch_time()};
};

inline QboEmailAddr email(std::string a) { return {std::move(a)}; }
inline QboPhone phone(std::string p) { return {std::move(p)}; }
// Leaves the reference's name none, as in an answer that carries the value alone.
inline QboRef ref(std::string value) { return {std::move(value), std::nullopt}; }

inline QboCustomer customer(std::string id, std::optional<std::string> name = std::nullopt,
                            std::optional<std::string> mail = std::nullopt) {
    // The braces start every optional field as none, so a test sees just the values it passed in.
    QboCustomer c{};
    c.id = std::move(id);
    c.display_name = std::move(name);
    // Without `mail` the whole address record stays none, not a record with an empty address.
    if (mail) c.primary_email_addr = email(*mail);
    return c;
}

inline QboVendor vendor(std::string id, std::optional<std::string> name = std::nullopt) {
    QboVendor v{};
    v.id = std::move(id);
    v.display_name = std::move(name);
    return v;
}

inline QboAccount account(std::string id, std::optional<std::string> name = std::nullopt) {
    QboAccount a{};
    a.id = std::move(id);
    a.name = std::move(name);
    return a;
}

}  // namespace vantrel::qbotest
