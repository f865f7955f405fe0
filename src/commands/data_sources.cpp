#include "commands/data_sources.hpp"

#include "commands/record_queries.hpp"
#include "database/connection.hpp"
#include "records/timestamp.hpp"

namespace vantrel {

std::expected<void, std::string> create_data_source(DatabaseConnection& db, const std::string& id,
                                                    const std::string& source_type, const std::string& name,
                                                    const std::string& status, const std::string& created_at,
                                                    const std::string& updated_at) {
    return db.with_lock([&](Connection& conn) -> std::expected<void, std::string> {
        auto r = conn.execute(
            "INSERT INTO data_sources (id, source_type, name, status, created_at, updated_at) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
            id, source_type, name, status, created_at, updated_at);
        if (!r) return std::unexpected(with_context("Failed to insert data source", r.error()));
        return {};
    });
}

std::expected<std::vector<DataSource>, std::string> get_data_sources(DatabaseConnection& db) {
    return db.with_lock([](Connection& conn) {
        return list_records<DataSource>(conn,
                                        "SELECT id, source_type, name, status, last_sync, config_json, created_at, "
                                        "updated_at FROM data_sources ORDER BY created_at DESC",
                                        "Failed to query data sources");
    });
}

namespace handlers {

std::expected<DataSource, std::string> create_data_source(std::string source_type, std::string name,
                                                          DatabaseConnection& db) {
    const std::string now = utc_now_rfc3339();
    DataSource source{
        .id = new_record_id(),
        .source_type = std::move(source_type),
        .name = std::move(name),
        .status = "inactive",
        .last_sync = std::nullopt,
        .config_json = std::nullopt,
        .created_at = now,
        .updated_at = now,
    };
    if (auto r = vantrel::create_data_source(db, source.id, source.source_type, source.name, source.status,
                                             source.created_at, source.updated_at);
        !r) {
        return std::unexpected(std::move(r.error()));
    }
    return source;
}

std::expected<std::vector<DataSource>, std::string> get_data_sources(DatabaseConnection& db) {
    return vantrel::get_data_sources(db);
}

}  // namespace handlers
}  // namespace vantrel
