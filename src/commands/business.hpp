#pragma once
// The business profile: one row of `business`, which every read treats as the profile (the first
// row the table yields). The organisation-linked insert and read are in commands/organization.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "records/business.hpp"

namespace vantrel {

class DatabaseConnection;
class Row;

// Column i of the twelve-column profile SELECT into field i of `Business`.
Business business_from_row(Row& row);

// Inserts a profile with exactly these ten columns; an absent value is stored as NULL (so an
// absent `country` is NULL, not the column's 'AU'). A second call adds a second row.
std::expected<void, std::string> create_business(DatabaseConnection& db, const std::string& id,
                                                 const std::string& name, const std::optional<std::string>& industry,
                                                 std::optional<std::int32_t> employees,
                                                 std::optional<double> annual_revenue,
                                                 const std::optional<std::string>& country,
                                                 const std::optional<std::string>& business_type,
                                                 const std::optional<std::string>& fair_work_award,
                                                 const std::string& created_at, const std::string& updated_at);

// The first row of `business`, or nothing when the table is empty.
std::expected<std::optional<Business>, std::string> get_business(DatabaseConnection& db);

// Sets the given fields (in field order) and `updated_at` on the row with `id`; an absent field
// keeps its value, so nothing can be set back to NULL. An unknown id changes nothing.
std::expected<void, std::string> update_business(DatabaseConnection& db, const std::string& id,
                                                 const std::optional<std::string>& name,
                                                 const std::optional<std::string>& industry,
                                                 std::optional<std::int32_t> employees,
                                                 std::optional<double> annual_revenue,
                                                 const std::optional<std::string>& country,
                                                 const std::optional<std::string>& business_type,
                                                 const std::optional<std::string>& fair_work_award,
                                                 const std::string& updated_at);

// Command handlers: the page's arguments in declared order, then the managed `db`.
namespace handlers {

// Makes the id and one timestamp, stores the profile and answers with the record it built.
std::expected<Business, std::string> create_business(std::string name, std::optional<std::string> industry,
                                                     std::optional<std::int32_t> employees,
                                                     std::optional<double> annual_revenue,
                                                     std::optional<std::string> country,
                                                     std::optional<std::string> business_type,
                                                     std::optional<std::string> fair_work_award,
                                                     DatabaseConnection& db);

std::expected<std::optional<Business>, std::string> get_business(DatabaseConnection& db);

// Takes the current time as the new `updated_at`.
std::expected<void, std::string> update_business(std::string id, std::optional<std::string> name,
                                                 std::optional<std::string> industry,
                                                 std::optional<std::int32_t> employees,
                                                 std::optional<double> annual_revenue,
                                                 std::optional<std::string> country,
                                                 std::optional<std::string> business_type,
                                                 std::optional<std::string> fair_work_award, DatabaseConnection& db);

}  // namespace handlers
}  // namespace vantrel
