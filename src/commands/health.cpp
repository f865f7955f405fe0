#include "commands/health.hpp"

#include <utility>

#include "records/record_queries.hpp"
#include "database/connection.hpp"
#include "records/timestamp.hpp"

namespace vantrel {

Result<HealthScore> create_health_score(std::string dimension, double score,
                                        std::string severity,
                                        std::optional<std::string> detail_json,
                                        DatabaseConnection& db) {
    const std::string now = utc_now_rfc3339();
    HealthScore health_score{
        .id = new_record_id(),
        .snapshot_date = now,
        .dimension = std::move(dimension),
        .score = score,
        .severity = std::move(severity),
        .detail_json = std::move(detail_json),
        .created_at = now,
    };
    return insert_new(db, "health_scores", std::move(health_score), "Failed to insert health score");
}

Result<ipc::JsonList<HealthScore>> get_health_scores(DatabaseConnection& db) {
    return db.with_lock([](Connection& conn) {
        return list_records<HealthScore>(
            conn, select_from<HealthScore>("health_scores") + " ORDER BY snapshot_date DESC LIMIT 8",
            "Failed to query health scores", 8);
    });
}

Result<ipc::JsonList<KpiSnapshot>> get_kpi_snapshots(std::optional<std::string> kpi_name,
                                                     std::optional<std::int32_t> limit,
                                                     DatabaseConnection& db) {
    constexpr std::string_view context = "Failed to query KPI snapshots";
    const std::int64_t rows = limit.value_or(100);
    const std::string select = select_from<KpiSnapshot>("kpi_snapshots");
    return db.with_lock([&](Connection& conn) {
        if (!kpi_name) {
            return list_records<KpiSnapshot>(conn, select + " ORDER BY snapshot_date DESC LIMIT ?1", context,
                                             rows_up_to(rows), rows);
        }
        return list_records<KpiSnapshot>(conn, select + " WHERE kpi_name = ?1 ORDER BY snapshot_date DESC LIMIT ?2",
                                         context, rows_up_to(rows), *kpi_name, rows);
    });
}

}  // namespace vantrel
