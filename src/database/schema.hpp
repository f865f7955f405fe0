#pragma once

// The schema of vantrel.db: tables, indexes, seed rows, the additive column migrations and the
// schema version. Everything here is safe to run on every opening.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "database/connection.hpp"

namespace vantrel {

// The version written into `PRAGMA user_version` of a file brought up to date.
inline constexpr std::int32_t kSchemaVersion = 1;

// Creates every missing table and index, inserts missing seed rows, adds missing columns and
// marks the version; stops at the first failing step (earlier steps stay applied).
DbResult<void> init_schema(const Connection& conn);

// Whether init_schema would change nothing: every table, index, added column and seed row is
// there and the version mark is current. One read.
bool schema_is_current(const Connection& conn);

// How many columns named `column` the table `table` has (0 or 1); 0 for a missing table.
DbResult<std::int64_t> column_exists(const Connection& conn, std::string_view table, std::string_view column);

// Writes `PRAGMA user_version`.
DbResult<void> set_user_version(const Connection& conn, std::int32_t version);

// The seed statements (INSERT OR IGNORE), one per seeded table.
DbResult<void> seed_industry_cost_factors(const Connection& conn);
DbResult<void> seed_payroll_tax_rates(const Connection& conn);
DbResult<void> seed_compliance_categories(const Connection& conn);

// For each seeded table, a query counting the seed rows it lacks (by its unique key).
std::vector<std::string> seed_missing_row_queries();

}  // namespace vantrel
