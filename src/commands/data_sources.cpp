#include "commands/data_sources.hpp"

#include <optional>
#include <utility>

#include "records/record_queries.hpp"
#include "database/connection.hpp"
#include "records/timestamp.hpp"

namespace vantrel {

Result<DataSource> create_data_source(std::string source_type, std::string name,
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
    return insert_new(db, "data_sources", std::move(source), "Failed to insert data source",
                      {"last_sync", "config_json"});
}

Result<ipc::JsonList<DataSource>> get_data_sources(DatabaseConnection& db) {
    return db.with_lock([](Connection& conn) {
        return list_records<DataSource>(conn, select_from<DataSource>("data_sources") + " ORDER BY created_at DESC",
                                        "Failed to query data sources", 0);
    });
}

}  // namespace vantrel
