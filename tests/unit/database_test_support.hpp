#pragma once

// Helpers shared by the database tests: a private temporary folder, raw access to a file without
// the schema step, and readers for a file's schema and contents.

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "database/connection.hpp"

namespace vantrel::dbtest {

class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "vantrel-db-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Opens a file as it is: no foreign keys, no schema, no migrations (for building fixtures and
// looking at the result from the outside).
inline Connection open_raw(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Connection conn(db);
    if (rc != SQLITE_OK) throw std::runtime_error("cannot open fixture file");
    return conn;
}

inline std::vector<std::string> strings(const Connection& conn, const std::string& sql) {
    auto r = conn.query_map(sql, [](Row& row) { return row.get<std::string>(0); });
    if (!r) throw std::runtime_error(sql + ": " + r.error().text());
    return *r;
}

inline std::vector<std::string> table_names(const Connection& conn) {
    return strings(conn, "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid");
}

inline std::vector<std::string> index_names(const Connection& conn) {
    return strings(conn, "SELECT name FROM sqlite_master WHERE type='index' AND name LIKE 'idx_%' ORDER BY rowid");
}

inline std::vector<std::string> column_names(const Connection& conn, const std::string& table) {
    return strings(conn, "SELECT name FROM pragma_table_info('" + table + "') ORDER BY cid");
}

inline std::int64_t count(const Connection& conn, const std::string& sql) {
    auto r = conn.query_value<std::int64_t>(sql);
    if (!r) throw std::runtime_error(sql + ": " + r.error().text());
    return *r;
}

inline std::int64_t user_version(const Connection& conn) { return count(conn, "PRAGMA user_version"); }

// Everything a user could see of a file: its schema, every row of every table and the version.
// SQLite's own sqlite_sequence is left out: an INSERT OR IGNORE into an AUTOINCREMENT table moves
// it even when every row is ignored.
inline std::string dump(const Connection& conn) {
    std::string out = "version " + std::to_string(user_version(conn)) + "\n";
    for (const auto& sql : strings(conn, "SELECT type || ' ' || name || ' ' || ifnull(sql, '') FROM sqlite_master "
                                         "WHERE name != 'sqlite_sequence' ORDER BY name")) {
        out += sql + "\n";
    }
    for (const auto& table : table_names(conn)) {
        out += "table " + table + "\n";
        auto st = conn.prepare("SELECT * FROM " + table + " ORDER BY rowid");
        if (!st) throw std::runtime_error(st.error().text());
        auto rows = st->query_map([](Row& r) {
            std::string line;
            for (int i = 0; i < r.column_count(); ++i) {
                auto v = r.get<SqlValue>(i);
                if (auto* n = std::get_if<std::int64_t>(&v)) line += std::to_string(*n);
                else if (auto* d = std::get_if<double>(&v)) line += "r" + std::to_string(*d);
                else if (auto* t = std::get_if<std::string>(&v)) line += "'" + *t + "'";
                else if (std::holds_alternative<std::nullptr_t>(v)) line += "NULL";
                else line += "blob";
                line += "|";
            }
            return line;
        });
        if (!rows) throw std::runtime_error(rows.error().text());
        for (const auto& line : *rows) out += line + "\n";
    }
    return out;
}

inline std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace vantrel::dbtest
