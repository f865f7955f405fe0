#pragma once

// The kinds of step the schema is made of (database/schema.hpp runs the list): creating a table or
// an index, adding a column that older files lack, inserting a table's seed rows.

#include <cstddef>
#include <string_view>
#include <variant>

namespace vantrel {

// "CREATE TABLE IF NOT EXISTS <name> (...)" or "CREATE INDEX IF NOT EXISTS <name> ON ...".
struct CreateStatement {
    std::string_view sql;

    constexpr bool creates_table() const { return sql.starts_with("CREATE TABLE IF NOT EXISTS "); }
    constexpr bool creates_index() const { return sql.starts_with("CREATE INDEX IF NOT EXISTS "); }
    // The table's or the index's name.
    constexpr std::string_view name() const {
        constexpr std::string_view kIfNotExists = "IF NOT EXISTS ";
        const std::size_t at = sql.find(kIfNotExists);
        if (at == std::string_view::npos) return {};
        const std::string_view rest = sql.substr(at + kIfNotExists.size());
        return rest.substr(0, rest.find_first_of(" (\n"));
    }
};

// What a column probe that fails (rather than answering) leads to.
enum class OnProbeFailure {
    Add,               // count it as "missing" and try the addition
    Stop,              // stop with the probe's failure
    StopIfUnprepared,  // stop when it cannot be prepared, add when it fails while running
};

// A column that older files lack: added when a probe does not find it. Added columns get no
// NOT NULL, key or foreign key, and stand behind the table's other columns.
struct ColumnAddition {
    std::string_view table;
    std::string_view column;
    std::string_view definition;  // type and default, as written after the column name
    OnProbeFailure on_probe_failure = OnProbeFailure::Stop;
};

// Reference rows a table carries in every database. They are inserted only when one of them is
// missing by the table's unique key, so an intact file opens without a write.
struct SeedRows {
    std::string_view table;
    std::string_view insert_sql;  // "INSERT OR IGNORE INTO <table> (...) VALUES (...), ..."
    // Compares the table's row `t` with the seed's row `v` (columns column1, column2, ... in the
    // order of the INSERT's column list) on the table's unique key.
    std::string_view key_match;
};

using SchemaStep = std::variant<CreateStatement, ColumnAddition, SeedRows>;

}  // namespace vantrel
