#include "accounting/closing.hpp"

#include "records/timestamp.hpp"

namespace vantrel {

namespace {

// A customer's figures from its stored transactions: its income, and the count and first and last
// dates of all its rows. One text for both statements below.
#define VANTREL_CUSTOMER_FIGURES                                                                           \
    "transaction_count = (SELECT COUNT(*) FROM transactions t WHERE t.customer_id = customers.id), "        \
    "lifetime_value = (SELECT COALESCE(SUM(t.amount), 0) FROM transactions t "                             \
    "WHERE t.customer_id = customers.id AND t.type = 'income'), "                                           \
    "first_transaction_date = (SELECT MIN(t.date) FROM transactions t WHERE t.customer_id = customers.id), " \
    "last_transaction_date = (SELECT MAX(t.date) FROM transactions t WHERE t.customer_id = customers.id)"

// One pass over `transactions` per customer; the EXISTS keeps customers without transactions as
// they are rather than zeroing them.
constexpr std::string_view kRecomputeCustomerAggregatesSql =
    "UPDATE customers SET " VANTREL_CUSTOMER_FIGURES " "
    "WHERE EXISTS (SELECT 1 FROM transactions t WHERE t.customer_id = customers.id)";

constexpr std::string_view kMarkBusinessSyncedSql = "UPDATE business SET last_synced_at = ?1";

}  // namespace

const std::string_view kRecomputeOneCustomerSql =
    "UPDATE customers SET " VANTREL_CUSTOMER_FIGURES ", updated_at = ?2 WHERE id = ?1";

#undef VANTREL_CUSTOMER_FIGURES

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
