/*
 * Seals a refreshed token pair and overwrites one business's row in a single UPDATE, so both
 * tokens and their expiry change together.
 */
#include "oauth/token_rows.hpp"

#include <fmt/format.h>

#include "records/record_queries.hpp"
#include "database/connection.hpp"

namespace vantrel {

std::expected<void, std::string> store_refreshed_tokens(DatabaseConnection& db, std::string_view table,
                                                        const TokenKey& key, std::string_view access_token,
                                                        std::string_view refresh_token, const std::string& expires_at,
                                                        const std::string& now, const std::string& business_id) {
    // A key that could not be fetched ends the call here with its own error text, because
    // seal_token checks it first.
    auto sealed_access = seal_token(key, access_token);
    if (!sealed_access) return std::unexpected(std::move(sealed_access.error()));
    auto sealed_refresh = seal_token(key, refresh_token);
    if (!sealed_refresh) return std::unexpected(std::move(sealed_refresh.error()));
    // SQL cannot bind a table name, so it is formatted into the text; the values stay bound
    // parameters.
    const std::string sql = fmt::format(
        "UPDATE {} SET access_token = ?1, refresh_token = ?2, expires_at = ?3, updated_at = ?4 WHERE business_id = ?5",
        table);
    return db.with_lock([&](Connection& conn) -> std::expected<void, std::string> {
        auto r = conn.execute(sql, *sealed_access, *sealed_refresh, expires_at, now, business_id);
        if (!r) return std::unexpected(database_error(r.error()));
        return {};
    });
}

}  // namespace vantrel
