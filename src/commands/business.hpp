#pragma once
// The business profile: one row of `business`, which every read treats as the profile (the first
// row the table yields). The organisation-linked insert and read are in commands/organization.
// Each body takes the connection's lock for all of its statements.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "records/business_records.hpp"
#include "error.hpp"

namespace vantrel {

class DatabaseConnection;

// Stores a profile made here (new id, one time as both timestamps) with exactly the given
// fields; an absent value is stored as NULL (so an absent `country` is NULL, not the column's
// 'AU'). Answers with the record built here. A second call adds a second row.
Result<Business> create_business(std::string name, std::optional<std::string> industry,
                                 std::optional<std::int32_t> employees,
                                 std::optional<double> annual_revenue,
                                 std::optional<std::string> country,
                                 std::optional<std::string> business_type,
                                 std::optional<std::string> fair_work_award,
                                 DatabaseConnection& db);

// The first row of `business`, or nothing when the table is empty.
Result<std::optional<Business>> get_business(DatabaseConnection& db);

// Sets the given fields (in field order) and `updated_at` (now) on the row with `id`; an absent
// field keeps its value, so nothing can be set back to NULL. An unknown id changes nothing.
Result<void> update_business(std::string id, std::optional<std::string> name,
                             std::optional<std::string> industry,
                             std::optional<std::int32_t> employees,
                             std::optional<double> annual_revenue,
                             std::optional<std::string> country,
                             std::optional<std::string> business_type,
                             std::optional<std::string> fair_work_award, DatabaseConnection& db);

}  // namespace vantrel
