#include "commands/settings.hpp"

#include "database/connection.hpp"
#include "records/timestamp.hpp"

namespace vantrel {

Result<std::optional<std::string>> get_setting(DatabaseConnection& db, std::string key) {
    return db.with_lock([&](Connection& conn) -> Result<std::optional<std::string>> {
        auto value = conn.query_optional("SELECT value FROM settings WHERE key = ?1",
                                         [](Row& row) { return row.try_get<std::string>(0); }, key);
        if (!value) return std::unexpected(database_failure(value.error()));
        return std::move(*value);
    });
}

Result<void> save_setting(DatabaseConnection& db, const std::string& key,
                          const std::string& value, const std::string& updated_at) {
    return db.with_lock([&](Connection& conn) -> Result<void> {
        auto r = conn.execute("INSERT OR REPLACE INTO settings (key, value, updated_at) VALUES (?1, ?2, ?3)", key,
                              value, updated_at);
        if (!r) return std::unexpected(database_failure(r.error()));
        return {};
    });
}

Result<void> save_setting_now(DatabaseConnection& db, std::string key, std::string value) {
    const std::string updated_at = utc_now_rfc3339();
    return save_setting(db, key, value, updated_at);
}

namespace {
std::pair<std::string, std::string> setting_from_row(Row& row) {
    return {row.get<std::string>(0), row.get<std::string>(1)};
}
}  // namespace

Result<std::vector<std::pair<std::string, std::string>>> get_all_settings(
    DatabaseConnection& db) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    return db.with_lock([](Connection& conn) -> Result<Pairs> {
        auto rows = conn.query_map("SELECT key, value FROM settings", setting_from_row);
        if (!rows) return std::unexpected(database_failure(rows.error()));
        return std::move(*rows);
    });
}

}  // namespace vantrel
