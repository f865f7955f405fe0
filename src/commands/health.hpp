#pragma once
// Health scores (dated scores along named dimensions) and KPI snapshots. Nothing in the system
// computes either: health scores are stored as the page sends them, KPI snapshots only read.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "ipc/reply.hpp"
#include "records/business_records.hpp"
#include "error.hpp"

namespace vantrel {

class DatabaseConnection;

// Stores the values as given with a new id and one time, used as both `snapshot_date` and
// `created_at`; `detail_json` is kept as text, not parsed. Answers with the record built here.
Result<HealthScore> create_health_score(std::string dimension, double score,
                                        std::string severity,
                                        std::optional<std::string> detail_json,
                                        DatabaseConnection& db);

// The eight latest by `snapshot_date` text (a fixed limit).
Result<ipc::JsonList<HealthScore>> get_health_scores(DatabaseConnection& db);

// The `limit` latest by `snapshot_date` (an absent or null `limit` is 100), of one KPI name when
// given (an empty name is a name).
Result<ipc::JsonList<KpiSnapshot>> get_kpi_snapshots(std::optional<std::string> kpi_name,
                                                     std::optional<std::int32_t> limit,
                                                     DatabaseConnection& db);

}  // namespace vantrel
