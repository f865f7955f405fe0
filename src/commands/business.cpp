#include "commands/business.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <vector>

#include "commands/record_queries.hpp"
#include "database/connection.hpp"
#include "records/row_mapping.hpp"
#include "records/timestamp.hpp"

namespace vantrel {

namespace {

constexpr std::string_view kSelectBusiness =
    "SELECT id, name, industry, employees, annual_revenue, founded_date, business_model, country, business_type, "
    "fair_work_award, created_at, updated_at FROM business LIMIT 1";

}  // namespace

Business business_from_row(Row& row) { return record_from_row<Business>(row); }

std::expected<void, std::string> create_business(DatabaseConnection& db, const std::string& id,
                                                 const std::string& name, const std::optional<std::string>& industry,
                                                 std::optional<std::int32_t> employees,
                                                 std::optional<double> annual_revenue,
                                                 const std::optional<std::string>& country,
                                                 const std::optional<std::string>& business_type,
                                                 const std::optional<std::string>& fair_work_award,
                                                 const std::string& created_at, const std::string& updated_at) {
    return db.with_lock([&](Connection& conn) -> std::expected<void, std::string> {
        auto r = conn.execute(
            "INSERT INTO business (id, name, industry, employees, annual_revenue, country, business_type, "
            "fair_work_award, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
            id, name, industry, employees, annual_revenue, country, business_type, fair_work_award, created_at,
            updated_at);
        if (!r) return std::unexpected(with_context("Failed to insert business", r.error()));
        return {};
    });
}

std::expected<std::optional<Business>, std::string> get_business(DatabaseConnection& db) {
    return db.with_lock([](Connection& conn) -> std::expected<std::optional<Business>, std::string> {
        auto st = conn.prepare(kSelectBusiness);
        if (!st) return std::unexpected(prepare_error(st.error()));
        auto found = st->query_optional(business_from_row);
        if (!found) return std::unexpected(with_context("Failed to query business", found.error()));
        return std::move(*found);
    });
}

std::expected<void, std::string> update_business(DatabaseConnection& db, const std::string& id,
                                                 const std::optional<std::string>& name,
                                                 const std::optional<std::string>& industry,
                                                 std::optional<std::int32_t> employees,
                                                 std::optional<double> annual_revenue,
                                                 const std::optional<std::string>& country,
                                                 const std::optional<std::string>& business_type,
                                                 const std::optional<std::string>& fair_work_award,
                                                 const std::string& updated_at) {
    return db.with_lock([&](Connection& conn) -> std::expected<void, std::string> {
        std::vector<std::string> assignments;
        std::vector<SqlValue> values;
        auto add = [&](const char* assignment, SqlValue value) {
            assignments.emplace_back(assignment);
            values.push_back(std::move(value));
        };
        if (name) add("name = ?", *name);
        if (industry) add("industry = ?", *industry);
        if (employees) add("employees = ?", static_cast<std::int64_t>(*employees));
        if (annual_revenue) add("annual_revenue = ?", *annual_revenue);
        if (country) add("country = ?", *country);
        if (business_type) add("business_type = ?", *business_type);
        if (fair_work_award) add("fair_work_award = ?", *fair_work_award);
        add("updated_at = ?", updated_at);
        values.emplace_back(id);

        const std::string sql = fmt::format("UPDATE business SET {} WHERE id = ?", fmt::join(assignments, ", "));
        if (auto r = conn.execute_values(sql, values); !r) {
            return std::unexpected(with_context("Failed to update business", r.error()));
        }
        return {};
    });
}

namespace handlers {

std::expected<Business, std::string> create_business(std::string name, std::optional<std::string> industry,
                                                     std::optional<std::int32_t> employees,
                                                     std::optional<double> annual_revenue,
                                                     std::optional<std::string> country,
                                                     std::optional<std::string> business_type,
                                                     std::optional<std::string> fair_work_award,
                                                     DatabaseConnection& db) {
    const std::string now = utc_now_rfc3339();
    Business business{
        .id = new_record_id(),
        .name = std::move(name),
        .industry = std::move(industry),
        .employees = employees,
        .annual_revenue = annual_revenue,
        .founded_date = std::nullopt,
        .business_model = std::nullopt,
        .country = std::move(country),
        .business_type = std::move(business_type),
        .fair_work_award = std::move(fair_work_award),
        .created_at = now,
        .updated_at = now,
    };
    if (auto r = vantrel::create_business(db, business.id, business.name, business.industry, business.employees,
                                          business.annual_revenue, business.country, business.business_type,
                                          business.fair_work_award, business.created_at, business.updated_at);
        !r) {
        return std::unexpected(std::move(r.error()));
    }
    return business;
}

std::expected<std::optional<Business>, std::string> get_business(DatabaseConnection& db) {
    return vantrel::get_business(db);
}

std::expected<void, std::string> update_business(std::string id, std::optional<std::string> name,
                                                 std::optional<std::string> industry,
                                                 std::optional<std::int32_t> employees,
                                                 std::optional<double> annual_revenue,
                                                 std::optional<std::string> country,
                                                 std::optional<std::string> business_type,
                                                 std::optional<std::string> fair_work_award, DatabaseConnection& db) {
    return vantrel::update_business(db, id, name, industry, employees, annual_revenue, country, business_type,
                                    fair_work_award, utc_now_rfc3339());
}

}  // namespace handlers
}  // namespace vantrel
