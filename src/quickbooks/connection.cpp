/*
 * Reads and clears the link between the local business rows and a QuickBooks company, each
 * operation inside one hold of the database lock.
 */
#include "quickbooks/connection.hpp"

#include "database/connection.hpp"
#include "quickbooks/tokens.hpp"

namespace vantrel {

Result<std::optional<QboConnectionInfo>> get_qbo_connection_status(DatabaseConnection& db) {
    return db.with_lock([](Connection& conn) -> Result<std::optional<QboConnectionInfo>> {
        // A business with a realm id and no token row still counts as connected.
        auto row = conn.query_optional(
            "SELECT b.qb_realm_id, b.qb_company_name FROM business b "
            "LEFT JOIN quickbooks_tokens t ON t.business_id = b.id WHERE b.qb_realm_id IS NOT NULL LIMIT 1",
            [](Row& r) {
                // A linked business with no stored company name is shown under the default name,
                // so a null in that column does not hide the link.
                return QboConnectionInfo{
                    r.get<std::string>(0),
                    r.get<std::optional<std::string>>(1).value_or(std::string(kQboDefaultCompanyName))};
            });
        if (!row) return std::optional<QboConnectionInfo>{};
        return std::move(*row);
    });
}

Result<void> disconnect_qbo(DatabaseConnection& db) {
    return db.with_lock([](Connection& conn) -> Result<void> {
        // The tokens go first and a failure here returns before the business rows are touched.
        // Neither statement has a WHERE clause, so the disconnection covers the whole of both
        // tables.
        if (auto r = conn.execute("DELETE FROM quickbooks_tokens"); !r) return std::unexpected(database_failure(r.error()));
        if (auto r = conn.execute("UPDATE business SET qb_realm_id = NULL, qb_company_name = NULL, "
                                  "qb_connected_at = NULL, last_synced_at = NULL");
            !r)
            return std::unexpected(database_failure(r.error()));
        return {};
    });
}

}  // namespace vantrel
