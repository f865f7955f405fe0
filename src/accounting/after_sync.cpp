#include "accounting/after_sync.hpp"

#include "records/customer_figures.hpp"
#include "records/timestamp.hpp"

namespace vantrel {

namespace {

constexpr std::string_view kMarkBusinessSyncedSql = "UPDATE business SET last_synced_at = ?1";

}  // namespace

std::expected<void, std::string> recompute_customer_aggregates(const DatabaseConnection& db) {
    return db.with_lock([](Connection& conn) -> std::expected<void, std::string> {
        (void)conn.execute(kRecomputeCustomerAggregatesSql);
        return {};
    });
}

std::expected<void, std::string> mark_business_synced(const DatabaseConnection& db, const Clock& clock) {
    const std::string now = format_rfc3339_utc(clock.now());
    return db.with_lock([&](Connection& conn) -> std::expected<void, std::string> {
        if (auto r = conn.execute(kMarkBusinessSyncedSql, now); !r) return std::unexpected(database_error(r.error()));
        return {};
    });
}

}  // namespace vantrel
