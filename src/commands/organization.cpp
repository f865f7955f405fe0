/*
 * Writes and looks up business profiles that carry a hosted organisation's id. Creation fills a
 * LinkedBusiness, whose registered fields drive the insert, while lookup reads back the wider
 * Business record by matching `supabase_org_id`.
 */
#include "commands/organization.hpp"

#include <utility>

#include "records/record_queries.hpp"
#include "database/connection.hpp"
#include "records/row_mapping.hpp"
#include "records/timestamp.hpp"

namespace vantrel {

namespace {

// The row a linked profile starts as; each key is its column.
struct LinkedBusiness {
    std::string id;
    std::string name;
    std::optional<std::string> industry;
    std::optional<std::string> country;
    std::optional<std::string> state;
    std::string supabase_org_id;
    std::string supabase_user_id;
    std::string created_at;
    std::string updated_at;
};

}  // namespace
}  // namespace vantrel

// Stands outside the namespace, hence the qualified type name, and ahead of the insert_new call
// that uses it. A field added to the struct has to be listed here too.
VANTREL_RECORD(vantrel::LinkedBusiness, VANTREL_FIELD(id), VANTREL_FIELD(name), VANTREL_FIELD(industry),
               VANTREL_FIELD(country), VANTREL_FIELD(state), VANTREL_FIELD(supabase_org_id),
               VANTREL_FIELD(supabase_user_id), VANTREL_FIELD(created_at), VANTREL_FIELD(updated_at));

namespace vantrel {

Result<std::string> create_business_with_org(std::string supabase_org_id,
                                             std::string supabase_user_id, std::string name,
                                             std::optional<std::string> industry,
                                             std::optional<std::string> country,
                                             std::optional<std::string> state,
                                             DatabaseConnection& db) {
    // Read once, since two readings could differ and make a new row look already updated.
    const std::string now = utc_now_rfc3339();
    LinkedBusiness business{
        .id = new_record_id(),
        .name = std::move(name),
        .industry = std::move(industry),
        .country = std::move(country),
        .state = std::move(state),
        .supabase_org_id = std::move(supabase_org_id),
        .supabase_user_id = std::move(supabase_user_id),
        .created_at = now,
        .updated_at = now,
    };
    auto stored = insert_new(db, "business", std::move(business), "Failed to create business");
    if (!stored) return std::unexpected(std::move(stored.error()));
    // The id comes from the stored record because `business` was moved from above.
    return std::move(stored->id);
}

Result<std::optional<Business>> get_business_by_org_id(std::string supabase_org_id,
                                                       DatabaseConnection& db) {
    return db.with_lock([&](Connection& conn) -> Result<std::optional<Business>> {
        // There is no ORDER BY, so if several rows share the organisation, SQLite decides which is
        // returned. Rows where the column is NULL never match.
        auto found = conn.query_optional(select_from<Business>("business") + " WHERE supabase_org_id = ?1",
                                         record_from_row<Business>, supabase_org_id);
        // Only a failed query lands here, such as one run before the column exists; no matching
        // row is a success holding an empty optional.
        if (!found) return std::unexpected(with_context("Failed to query business", found.error()));
        return std::move(*found);
    });
}

}  // namespace vantrel
