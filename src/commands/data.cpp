#include "commands/data.hpp"

#include <fmt/format.h>

#include "database/connection.hpp"
#include "platform/credential_store.hpp"

namespace vantrel {

std::expected<void, std::string> clear_all_data(DatabaseConnection& db) {
    struct Step {
        const char* sql;
        const char* failure;
    };
    static constexpr Step steps[] = {
        {"DELETE FROM transactions", "Failed to clear transactions: {}"},
        {"DELETE FROM customers", "Failed to clear customers: {}"},
        {"DELETE FROM imports", "Failed to clear imports: {}"},
        {"DELETE FROM column_mappings", "Failed to clear column mappings: {}"},
    };
    return db.with_lock([](Connection& conn) -> std::expected<void, std::string> {
        for (const auto& step : steps) {
            if (auto r = conn.execute(step.sql); !r)
                return std::unexpected(fmt::format(fmt::runtime(step.failure), r.error().text()));
        }
        return {};
    });
}

std::expected<void, std::string> sign_out_clear_all_data(DatabaseConnection& db, CredentialStore& store) {
    auto cleared = db.with_lock([](Connection& conn) -> std::expected<void, std::string> {
        for (std::string_view table : kSignOutClearedTables) {
            // The names come from the fixed list above, never from outside.
            (void)conn.execute(fmt::format("DELETE FROM {}", table));
        }
        return {};
    });
    if (!cleared) return cleared;
    // The credential store is reached over D-Bus: not while holding the database lock.
    for (std::string_view user : {kUserQboClientId, kUserQboClientSecret}) {
        if (auto entry = CredentialEntry::open(store, kCredentialService, user)) (void)entry->delete_credential();
    }
    return {};
}

}  // namespace vantrel
