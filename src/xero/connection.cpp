/*
 * Reports whether a business is linked to a Xero organisation, and unlinks it. Both work on
 * xero_tenant_id in the business table: a non-null value means linked, and disconnecting sets it
 * to null.
 */
#include "xero/connection.hpp"

#include "database/connection.hpp"
#include "xero/tokens.hpp"

namespace vantrel {

Result<void> disconnect_xero(DatabaseConnection& db, CredentialStore& keychain) {
    // The local link goes whatever became of the revocation.
    revoke_xero_grant(db, keychain);
    return db.with_lock([](Connection& conn) -> Result<void> {
        if (auto r = conn.execute("DELETE FROM xero_tokens"); !r) return std::unexpected(database_failure(r.error()));
        // There is no WHERE clause, so each business row loses its link. The invoice watermark
        // columns are not touched here.
        if (auto r = conn.execute("UPDATE business SET xero_tenant_id = NULL, xero_organization_id = NULL, "
                                  "xero_connected_at = NULL, last_synced_at = NULL");
            !r)
            return std::unexpected(database_failure(r.error()));
        return {};
    });
}

Result<std::optional<XeroConnectionInfo>> get_xero_connection_status(DatabaseConnection& db) {
    // The left join keeps a linked business in the answer even when it has no token row.
    return db.with_lock([](Connection& conn) -> Result<std::optional<XeroConnectionInfo>> {
        auto row = conn.query_optional(
            "SELECT b.xero_tenant_id, b.name, b.xero_organization_id, t.expires_at FROM business b "
            "LEFT JOIN xero_tokens t ON t.business_id = b.id WHERE b.xero_tenant_id IS NOT NULL LIMIT 1",
            [](Row& r) {
                return XeroConnectionInfo{r.get<std::string>(0), r.get<std::string>(1),
                                          r.get<std::optional<std::string>>(2)};
            });
        if (!row) return std::optional<XeroConnectionInfo>{};
        // row holds the query's outcome around an optional, so finding no linked business passes
        // through as an empty value.
        return std::move(*row);
    });
}

}  // namespace vantrel
