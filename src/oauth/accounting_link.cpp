/*
 * Replaces one service's stored link with another's. The tokens are checked and sealed first, then
 * a single transaction under the database lock rewrites the token tables and the business row, and
 * the credential entries follow only after the commit. The SQL helpers build their statements from
 * the layout's names and leave the values to be bound, so the order of placeholders here and of
 * values in the transaction must agree.
 */
#include "oauth/accounting_link.hpp"

#include <fmt/format.h>

#include "database/connection.hpp"
#include "oauth/token_grant.hpp"
#include "records/business_row.hpp"
#include "records/timestamp.hpp"
#include "services/clock.hpp"

namespace vantrel::oauth {

namespace {

std::string clear_link_columns(const LinkLayout& layout) {
    const auto& c = layout.business_columns;
    return fmt::format("UPDATE business SET {} = NULL, {} = NULL, {} = NULL WHERE id = ?1", c[0], c[1], c[2]);
}

std::string set_link_columns(const LinkLayout& layout) {
    const auto& c = layout.business_columns;
    return fmt::format("UPDATE business SET {} = ?1, {} = ?2, {} = ?3 WHERE id = ?4", c[0], c[1], c[2]);
}

// "INSERT INTO t (business_id, <extra...>, access_token, ...) VALUES (?1, ?2, ...)".
std::string insert_token_row(const LinkLayout& layout, const NewLink& link) {
    // The column list, the placeholders and the row filled in store_link must keep one order; a
    // column added here needs its value at the same place there.
    std::string columns = "business_id";
    for (const auto& [column, value] : link.token_columns) columns += fmt::format(", {}", column);
    columns += ", access_token, refresh_token, expires_at, token_type, scope, created_at, updated_at";
    std::string values = "?1";
    // Eight columns are fixed: business_id and the seven after the extra ones. With one extra
    // column the placeholders run from ?1 to ?9.
    for (std::size_t i = 2; i <= link.token_columns.size() + 8; ++i) values += fmt::format(", ?{}", i);
    return fmt::format("INSERT INTO {} ({}) VALUES ({})", layout.token_table, columns, values);
}

}  // namespace

std::expected<void, std::string> store_link(DatabaseConnection& db, CredentialStore& keychain, const Clock& clock,
                                            const LinkLayout& layout, const LinkLayout& replaced, const TokenKey& key,
                                            const NewLink& link) {
    // Callers have checked the answer already; this keeps anything unchecked from being stored.
    const LinkTokens& tokens = link.tokens;
    if (auto fault = token_answer_fault(tokens.access_token, tokens.refresh_token, tokens.expires_in))
        return std::unexpected(fmt::format("Failed to parse token response: {}", *fault));
    // The clock is read once, so the creation, update and connection times are identical and the
    // expiry counts from that same moment: 12:00:00 with expires_in 1800 gives 12:30:00.
    const auto now_tp = clock.now();
    const std::string now = format_rfc3339_utc(now_tp);
    const std::string expires_at = format_rfc3339_utc(now_tp + std::chrono::seconds(tokens.expires_in));
    auto access_token = seal_token(key, tokens.access_token);
    if (!access_token) return std::unexpected(std::move(access_token.error()));
    auto refresh_token = seal_token(key, tokens.refresh_token);
    if (!refresh_token) return std::unexpected(std::move(refresh_token.error()));

    auto stored = db.with_lock([&](Connection& conn) -> std::expected<void, std::string> {
        auto tx = conn.transaction();
        if (!tx) return std::unexpected(database_error(tx.error()));
        const std::string business_id = business_id_for_link(conn, now);
        // Only one service is linked at a time.
        if (auto r = conn.execute(fmt::format("DELETE FROM {}", replaced.token_table)); !r)
            return std::unexpected(database_error(r.error()));
        if (auto r = conn.execute(clear_link_columns(replaced), business_id); !r)
            return std::unexpected(database_error(r.error()));
        if (auto r = conn.execute(fmt::format("DELETE FROM {} WHERE business_id = ?1", layout.token_table),
                                  business_id);
            !r)
            return std::unexpected(database_error(r.error()));
        // Values go in by position: the id, the extra columns, then the fixed ones. The time is
        // added twice, for created_at and updated_at.
        std::vector<SqlValue> row{business_id};
        for (const auto& [column, value] : link.token_columns) row.emplace_back(value);
        row.emplace_back(*access_token);
        row.emplace_back(*refresh_token);
        row.emplace_back(expires_at);
        row.emplace_back(std::string(tokens.token_type));
        row.emplace_back(std::string(link.scope));
        row.emplace_back(now);
        row.emplace_back(now);
        if (auto r = conn.execute_values(insert_token_row(layout, link), row); !r)
            return std::unexpected(database_error(r.error()));
        if (auto r = conn.execute(set_link_columns(layout), link.remote_id, link.detail, now, business_id); !r)
            return std::unexpected(database_error(r.error()));
        if (auto c = tx->commit(); !c) return std::unexpected(database_error(c.error()));
        return {};
    });
    if (!stored) return stored;

    // Removal comes before writing, so an entry named by both layouts would end up holding the new
    // value. Failures are dropped because the link is already committed.
    for (std::string_view user : replaced.credential_users) {
        if (auto entry = CredentialEntry::open(keychain, kCredentialService, user)) (void)entry->delete_credential();
    }
    // Users and values pair up by index, and the shorter list ends the loop. A layout without
    // credential users, such as kXeroLink, writes nothing.
    for (std::size_t i = 0; i < layout.credential_users.size() && i < link.credentials.size(); ++i) {
        if (auto entry = CredentialEntry::open(keychain, kCredentialService, layout.credential_users[i]))
            (void)entry->set_password(link.credentials[i]);
    }
    return {};
}

}  // namespace vantrel::oauth
