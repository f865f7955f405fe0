#include "commands/business.hpp"

#include <utility>

#include "records/record_queries.hpp"
#include "database/connection.hpp"
#include "records/row_mapping.hpp"
#include "records/timestamp.hpp"

namespace vantrel {

namespace {

// The fields `update_business` may change; each key is its column.
struct BusinessChanges {
    std::string id;
    std::optional<std::string> name;
    std::optional<std::string> industry;
    std::optional<std::int32_t> employees;
    std::optional<double> annual_revenue;
    std::optional<std::string> country;
    std::optional<std::string> business_type;
    std::optional<std::string> fair_work_award;
};

}  // namespace
}  // namespace vantrel

VANTREL_RECORD(vantrel::BusinessChanges, VANTREL_FIELD(id), VANTREL_FIELD(name), VANTREL_FIELD(industry),
               VANTREL_FIELD(employees), VANTREL_FIELD(annual_revenue), VANTREL_FIELD(country),
               VANTREL_FIELD(business_type), VANTREL_FIELD(fair_work_award));

namespace vantrel {

Result<Business> create_business(std::string name, std::optional<std::string> industry,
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
    return insert_new(db, "business", std::move(business), "Failed to insert business",
                      {"founded_date", "business_model"});
}

Result<std::optional<Business>> get_business(DatabaseConnection& db) {
    return db.with_lock([](Connection& conn) -> Result<std::optional<Business>> {
        auto st = conn.prepare(select_from<Business>("business") + " LIMIT 1");
        if (!st) return std::unexpected(prepare_failure(st.error()));
        auto found = st->query_optional(record_from_row<Business>);
        if (!found) return std::unexpected(with_context("Failed to query business", found.error()));
        return std::move(*found);
    });
}

Result<void> update_business(std::string id, std::optional<std::string> name,
                             std::optional<std::string> industry,
                             std::optional<std::int32_t> employees,
                             std::optional<double> annual_revenue,
                             std::optional<std::string> country,
                             std::optional<std::string> business_type,
                             std::optional<std::string> fair_work_award, DatabaseConnection& db) {
    const BusinessChanges changes{std::move(id),      std::move(name),    std::move(industry),
                                  employees,          annual_revenue,     std::move(country),
                                  std::move(business_type), std::move(fair_work_award)};
    const std::string now = utc_now_rfc3339();
    return db.with_lock([&](Connection& conn) -> Result<void> {
        if (auto r = update_given_fields(conn, "business", changes, now); !r)
            return std::unexpected(with_context("Failed to update business", r.error()));
        return {};
    });
}

}  // namespace vantrel
