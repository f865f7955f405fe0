#include "commands/organization.hpp"

#include "commands/business.hpp"
#include "commands/record_queries.hpp"
#include "database/connection.hpp"
#include "records/timestamp.hpp"

namespace vantrel {

std::expected<void, std::string> create_business_with_org(DatabaseConnection& db, const std::string& id,
                                                          const std::string& name,
                                                          const std::string& supabase_org_id,
                                                          const std::string& supabase_user_id,
                                                          const std::string& timestamp,
                                                          const std::optional<std::string>& industry,
                                                          const std::optional<std::string>& country,
                                                          const std::optional<std::string>& state) {
    return db.with_lock([&](Connection& conn) -> std::expected<void, std::string> {
        auto r = conn.execute(
            "INSERT INTO business (id, name, industry, country, state, supabase_org_id, supabase_user_id, "
            "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
            id, name, industry, country, state, supabase_org_id, supabase_user_id, timestamp, timestamp);
        if (!r) return std::unexpected(with_context("Failed to create business", r.error()));
        return {};
    });
}

std::expected<std::optional<Business>, std::string> get_business_by_org_id(DatabaseConnection& db,
                                                                          const std::string& supabase_org_id) {
    return db.with_lock([&](Connection& conn) -> std::expected<std::optional<Business>, std::string> {
        auto found = conn.query_optional(
            "SELECT id, name, industry, employees, annual_revenue, founded_date, business_model, country, "
            "business_type, fair_work_award, created_at, updated_at FROM business WHERE supabase_org_id = ?1",
            business_from_row, supabase_org_id);
        if (!found) return std::unexpected(with_context("Failed to query business", found.error()));
        return std::move(*found);
    });
}

namespace handlers {

std::expected<std::string, std::string> create_business_with_org(std::string supabase_org_id,
                                                                 std::string supabase_user_id, std::string name,
                                                                 std::optional<std::string> industry,
                                                                 std::optional<std::string> country,
                                                                 std::optional<std::string> state,
                                                                 DatabaseConnection& db) {
    std::string id = new_record_id();
    const std::string now = utc_now_rfc3339();
    if (auto r = vantrel::create_business_with_org(db, id, name, supabase_org_id, supabase_user_id, now, industry,
                                                   country, state);
        !r) {
        return std::unexpected(std::move(r.error()));
    }
    return id;
}

std::expected<std::optional<Business>, std::string> get_business_by_org_id(std::string supabase_org_id,
                                                                          DatabaseConnection& db) {
    return vantrel::get_business_by_org_id(db, supabase_org_id);
}

}  // namespace handlers
}  // namespace vantrel
