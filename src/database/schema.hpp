#pragma once

// The schema of vantrel.db: tables, indexes, seed rows, the additive column migrations and the
// schema version. Everything here is safe to run on every opening.
//
// The schema is one ordered list of steps (`schema_steps`): creating a table or an index, adding
// a column that older files lack, inserting a table's seed rows. Opening a file runs the list and
// the up-to-date check reads it, so a new column is one entry in the list and nothing else.

#include <cstdint>
#include <span>
#include <string_view>

#include "database/connection.hpp"
#include "database/schema_step.hpp"

namespace vantrel {

// The version written into `PRAGMA user_version` of a file brought up to date.
inline constexpr std::int32_t kSchemaVersion = 1;

// Every step between reading the version mark and setting it, in the order they run. The order is
// part of the file format: it decides the column order of tables created on a new file.
std::span<const SchemaStep> schema_steps();

// Runs the steps and marks the version; stops at the first failing step (earlier steps stay
// applied, each having committed on its own).
DbResult<void> init_schema(const Connection& conn);

// Whether init_schema would change nothing: every table, index, added column and seed row is
// there and the version mark is current. One read.
bool schema_is_current(const Connection& conn);

// How many columns named `column` the table `table` has (0 or 1); 0 for a missing table.
DbResult<std::int64_t> column_exists(const Connection& conn, std::string_view table, std::string_view column);

// Writes `PRAGMA user_version`.
DbResult<void> set_user_version(const Connection& conn, std::int32_t version);

}  // namespace vantrel
