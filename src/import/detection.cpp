#include "import/detection.hpp"

#include <algorithm>
#include <map>
#include <optional>

#include <nlohmann/json.hpp>

#include "database/connection.hpp"
#include "import/cell_values.hpp"
#include "import/column_roles.hpp"
#include "import/stored_import.hpp"
#include "import/text_rules.hpp"

namespace vantrel::import {

namespace {

// The same over rows in turn, until every order is settled or the rows end.
void gather_date_evidence(const Rows& rows, std::map<std::size_t, DateOrderEvidence>& evidence) {
    for (const auto& row : rows)
        if (!observe_dates(row, evidence)) return;
}

// For each column, the dates normalisation would store from the preview's rows were that column
// mapped as the date. Only a column whose preview holds a date that reads differently day first
// and month first needs its order, and only until its values settle it; that may take every row,
// read one at a time from `later` (the rows after `first_rows`) up to any that do not read.
std::vector<std::vector<std::optional<std::string>>> preview_dates(const std::vector<std::string>& columns,
                                                                   const Rows& first_rows, StoredRows& later,
                                                                   bool workbook) {
    const std::size_t shown = std::min(first_rows.size(), kPreviewRows);
    std::map<std::size_t, DateOrderEvidence> evidence;
    for (std::size_t column = 0; column < columns.size(); ++column) {
        for (std::size_t r = 0; r < shown; ++r) {
            if (column < first_rows[r].size() && date_order_matters(first_rows[r][column])) {
                evidence[column];
                break;
            }
        }
    }
    if (!evidence.empty()) {
        gather_date_evidence(first_rows, evidence);
        if (std::any_of(evidence.begin(), evidence.end(), [](const auto& e) { return !e.second.settled(); })) {
            std::vector<std::string> row;
            while (later.next(row) && observe_dates(row, evidence)) {
            }
        }
    }
    std::vector<std::vector<std::optional<std::string>>> dates(columns.size());
    for (std::size_t column = 0; column < columns.size(); ++column) {
        const auto e = evidence.find(column);
        const DateColumn reading{
            .order = e == evidence.end() ? DateOrder::day_first : e->second.order(),
            .serial_days = workbook,
        };
        for (std::size_t r = 0; r < shown; ++r) {
            const auto& row = first_rows[r];
            dates[column].push_back(column < row.size() ? column_date(row[column], reading) : std::nullopt);
        }
    }
    return dates;
}


// The mapping remembered for this column set; none when there is none or it does not read.
std::map<std::string, std::string> remembered_mapping(const Connection& conn, const std::vector<std::string>& columns) {
    std::map<std::string, std::string> remembered;
    auto mapping_json = conn.query_value<std::string>("SELECT mapping_json FROM column_mappings WHERE column_hash = ?1",
                                                      column_hash(columns));
    if (!mapping_json) return remembered;
    auto parsed = nlohmann::json::parse(*mapping_json, nullptr, false);
    if (!parsed.is_object()) return remembered;
    for (auto& [key, value] : parsed.items()) {
        if (!value.is_string()) return {};
        remembered[key] = value.get<std::string>();
    }
    return remembered;
}

}  // namespace

std::expected<std::vector<ColumnDetection>, std::string> detect_stored_columns(const Connection& conn,
                                                                               const std::string& import_id) {
    auto stored = read_stored_import(conn, import_id);
    if (!stored) return std::unexpected(std::move(stored.error()));
    const auto& columns = stored->columns;
    // Only the first ten rows feed the samples, and only they are read, unless a date column
    // needs more to settle its order.
    StoredRows stored_rows(conn, stored->rowid);
    const Rows rows = stored_rows.next_rows(10);
    auto dates = preview_dates(columns, rows, stored_rows, stored->workbook);
    const auto remembered = remembered_mapping(conn, columns);

    std::vector<ColumnProposal> proposals;
    proposals.reserve(columns.size());
    for (std::size_t index = 0; index < columns.size(); ++index) {
        ColumnProposal p{.header = columns[index], .samples = sample_column_values(rows, index, 10)};
        if (auto it = remembered.find(columns[index]); it != remembered.end()) {
            p.role = it->second;
            p.confidence = 1.0;
            p.remembered = true;
        } else {
            auto guess = detect_column_role(columns[index], p.samples);
            p.role = std::move(guess.role);
            p.confidence = guess.confidence;
        }
        proposals.push_back(std::move(p));
    }
    keep_one_column_per_role(proposals, stored->workbook);

    std::vector<ColumnDetection> detections;
    detections.reserve(columns.size());
    for (std::size_t index = 0; index < columns.size(); ++index) {
        auto& p = proposals[index];
        detections.push_back(ColumnDetection{
            .column_name = columns[index],
            .detected_role = std::move(p.role),
            .confidence = p.confidence,
            .sample_values = std::move(p.samples),
            .sample_dates = std::move(dates[index]),
        });
    }
    return detections;
}

}  // namespace vantrel::import
