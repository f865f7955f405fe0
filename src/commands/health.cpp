#include "commands/health.hpp"

#include "commands/record_queries.hpp"
#include "database/connection.hpp"
#include "records/timestamp.hpp"

namespace vantrel {

std::expected<void, std::string> create_health_score(DatabaseConnection& db, const std::string& id,
                                                     const std::string& snapshot_date, const std::string& dimension,
                                                     double score, const std::string& severity,
                                                     const std::optional<std::string>& detail_json,
                                                     const std::string& created_at) {
    return db.with_lock([&](Connection& conn) -> std::expected<void, std::string> {
        auto r = conn.execute(
            "INSERT INTO health_scores (id, snapshot_date, dimension, score, severity, detail_json, created_at) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
            id, snapshot_date, dimension, score, severity, detail_json, created_at);
        if (!r) return std::unexpected(with_context("Failed to insert health score", r.error()));
        return {};
    });
}

std::expected<std::vector<HealthScore>, std::string> get_health_scores(DatabaseConnection& db) {
    return db.with_lock([](Connection& conn) {
        return list_records<HealthScore>(conn,
                                         "SELECT id, snapshot_date, dimension, score, severity, detail_json, "
                                         "created_at FROM health_scores ORDER BY snapshot_date DESC LIMIT 8",
                                         "Failed to query health scores");
    });
}

std::expected<std::vector<KpiSnapshot>, std::string> get_kpi_snapshots(DatabaseConnection& db,
                                                                       const std::optional<std::string>& kpi_name,
                                                                       std::int32_t limit) {
    return db.with_lock([&](Connection& conn) {
        constexpr std::string_view context = "Failed to query KPI snapshots";
        const auto wide_limit = static_cast<std::int64_t>(limit);
        if (!kpi_name) {
            return list_records<KpiSnapshot>(
                conn,
                "SELECT id, snapshot_date, period_type, kpi_name, kpi_value, kpi_category, metadata_json, created_at "
                "FROM kpi_snapshots ORDER BY snapshot_date DESC LIMIT ?1",
                context, wide_limit);
        }
        return list_records<KpiSnapshot>(
            conn,
            "SELECT id, snapshot_date, period_type, kpi_name, kpi_value, kpi_category, metadata_json, created_at "
            "FROM kpi_snapshots WHERE kpi_name = ?1 ORDER BY snapshot_date DESC LIMIT ?2",
            context, *kpi_name, wide_limit);
    });
}

namespace handlers {

std::expected<HealthScore, std::string> create_health_score(std::string dimension, double score,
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
    if (auto r = vantrel::create_health_score(db, health_score.id, health_score.snapshot_date,
                                              health_score.dimension, health_score.score, health_score.severity,
                                              health_score.detail_json, health_score.created_at);
        !r) {
        return std::unexpected(std::move(r.error()));
    }
    return health_score;
}

std::expected<std::vector<HealthScore>, std::string> get_health_scores(DatabaseConnection& db) {
    return vantrel::get_health_scores(db);
}

std::expected<std::vector<KpiSnapshot>, std::string> get_kpi_snapshots(std::optional<std::string> kpi_name,
                                                                       std::optional<std::int32_t> limit,
                                                                       DatabaseConnection& db) {
    return vantrel::get_kpi_snapshots(db, kpi_name, limit.value_or(100));
}

}  // namespace handlers
}  // namespace vantrel
