#include "commands/data.hpp"

#include <fmt/format.h>

#include "database/connection.hpp"
#include "services/credential_store.hpp"

namespace vantrel {

Result<void> clear_all_data(DatabaseConnection& db) {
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
    // All or nothing: a failure half-way leaves every table as it was. A year of transactions
    // takes seconds to delete: the other commands' reads go on meanwhile, seeing the data whole
    // until the deletion commits.
    return db.with_writer("Failed to clear data", [](SqlTransaction& tx) -> Result<void> {
        const Connection& conn = tx.connection();
        for (const auto& step : steps) {
            if (auto r = conn.execute(step.sql); !r)
                return fail(error_kind(r.error()), fmt::format(fmt::runtime(step.failure), r.error().text()));
        }
        if (auto r = tx.commit(); !r) return fail(error_kind(r.error()), fmt::format("Failed to clear data: {}", r.error().text()));
        return {};
    });
}

Result<void> sign_out_clear_all_data(DatabaseConnection& db, CredentialStore& store) {
    auto cleared = db.with_lock([](Connection& conn) -> Result<void> {
        // One transaction, so a process killed midway leaves the store as it was rather than
        // half-cleared; each statement in a savepoint of its own, so one that fails is undone
        // alone and the rest still run.
        auto tx = conn.transaction();
        if (!tx) return fail(error_kind(tx.error()), fmt::format("Failed to clear data: {}", tx.error().text()));
        for (std::string_view table : kSignOutClearedTables) {
            if (auto r = conn.execute_batch("SAVEPOINT clear_table"); !r)
                return fail(error_kind(r.error()), fmt::format("Failed to clear data: {}", r.error().text()));
            // The names come from the fixed list above, never from outside.
            if (auto r = conn.execute(fmt::format("DELETE FROM {}", table)); !r) {
                // Some failures (a full disk, an I/O error) end the whole transaction:
                // nothing has been cleared then, and running on would clear piecemeal.
                if (conn.autocommit())
                    return fail(error_kind(r.error()), fmt::format("Failed to clear data: {}", r.error().text()));
                (void)conn.execute_batch("ROLLBACK TO clear_table");
            }
            if (auto r = conn.execute_batch("RELEASE clear_table"); !r)
                return fail(error_kind(r.error()), fmt::format("Failed to clear data: {}", r.error().text()));
        }
        if (auto r = tx->commit(); !r) return fail(error_kind(r.error()), fmt::format("Failed to clear data: {}", r.error().text()));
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
