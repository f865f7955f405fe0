/*
 * Adds two text columns to `business` one after the other within a single lock hold, probing for
 * each first, so a rerun after a partial failure goes on with whichever is still missing.
 */
#include "commands/migrations.hpp"

#include <fmt/core.h>

#include "database/connection.hpp"
#include "database/schema.hpp"

namespace vantrel {

Result<void> migrate_add_supabase_columns(DatabaseConnection& db) {
    return db.with_lock([](Connection& conn) -> Result<void> {
        // A probe that fails counts as "missing": the ALTER then says what is really wrong.
        auto org = column_exists(conn, "business", "supabase_org_id");
        // SQLite refuses to add a column whose name exists, so this check is what lets the command
        // run twice.
        if (!org || *org == 0) {
            if (auto r = conn.execute("ALTER TABLE business ADD COLUMN supabase_org_id TEXT"); !r) {
                return fail(error_kind(r.error()), fmt::format("Failed to add supabase_org_id: {}", r.error().text()));
            }
        }
        // Reached only once the first column is present.
        auto user = column_exists(conn, "business", "supabase_user_id");
        if (!user || *user == 0) {
            if (auto r = conn.execute("ALTER TABLE business ADD COLUMN supabase_user_id TEXT"); !r) {
                return fail(error_kind(r.error()), fmt::format("Failed to add supabase_user_id: {}", r.error().text()));
            }
        }
        return {};
    });
}

}  // namespace vantrel
