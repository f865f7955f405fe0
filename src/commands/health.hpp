#pragma once
// Health scores (dated scores along named dimensions) and KPI snapshots. Nothing in the system
// computes either: health scores are stored as the page sends them, KPI snapshots only read.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "records/business.hpp"

namespace vantrel {

class DatabaseConnection;

// Stores the seven values as given; `detail_json` is kept as text, not parsed.
std::expected<void, std::string> create_health_score(DatabaseConnection& db, const std::string& id,
                                                     const std::string& snapshot_date, const std::string& dimension,
                                                     double score, const std::string& severity,
                                                     const std::optional<std::string>& detail_json,
                                                     const std::string& created_at);

// The eight latest by `snapshot_date` text (a fixed limit).
std::expected<std::vector<HealthScore>, std::string> get_health_scores(DatabaseConnection& db);

// The `limit` latest by `snapshot_date`, of one KPI name when given (an empty name is a name).
std::expected<std::vector<KpiSnapshot>, std::string> get_kpi_snapshots(DatabaseConnection& db,
                                                                       const std::optional<std::string>& kpi_name,
                                                                       std::int32_t limit);

namespace handlers {

// Makes the id and one time, used as both `snapshot_date` and `created_at`; answers with the
// record built here.
std::expected<HealthScore, std::string> create_health_score(std::string dimension, double score,
                                                            std::string severity,
                                                            std::optional<std::string> detail_json,
                                                            DatabaseConnection& db);

std::expected<std::vector<HealthScore>, std::string> get_health_scores(DatabaseConnection& db);

// An absent or null `limit` is 100.
std::expected<std::vector<KpiSnapshot>, std::string> get_kpi_snapshots(std::optional<std::string> kpi_name,
                                                                       std::optional<std::int32_t> limit,
                                                                       DatabaseConnection& db);

}  // namespace handlers
}  // namespace vantrel
