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

// Feeds the rows to the date evidence; false once every order is settled.
bool observe_rows(const Rows& rows, std::map<std::size_t, DateOrderEvidence>& evidence) {
    for (const auto& row : rows)
        if (!observe_dates(row, evidence)) return false;
    return true;
}

// The columns whose order matters to the preview's dates: those whose shown rows hold a date that
// reads differently day first and month first.
std::map<std::size_t, DateOrderEvidence> date_columns_to_settle(std::size_t columns, const Rows& first_rows) {
    const std::size_t shown = std::min(first_rows.size(), kPreviewRows);
    std::map<std::size_t, DateOrderEvidence> evidence;
    for (std::size_t column = 0; column < columns; ++column) {
        for (std::size_t r = 0; r < shown; ++r) {
            if (column < first_rows[r].size() && date_order_matters(first_rows[r][column])) {
                evidence[column];
                break;
            }
        }
    }
    return evidence;
}

// For each column, the dates normalisation would store from the preview's rows were that column
// mapped as the date, in the order its values settled.
std::vector<std::vector<std::optional<std::string>>> preview_dates(
    std::size_t columns, const Rows& first_rows, const std::map<std::size_t, DateOrderEvidence>& evidence,
    bool workbook) {
    const std::size_t shown = std::min(first_rows.size(), kPreviewRows);
    std::vector<std::vector<std::optional<std::string>>> dates(columns);
    for (std::size_t column = 0; column < columns; ++column) {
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

// How many rows a customer column of one value is read for a second before it is taken for a
// column of one value: it bounds detection's time on a huge file whose every row names the same
// account, and a real customer column shows a second name long before.
constexpr std::size_t kOneValueRows = 100'000;

// How many rows the evidence of a column's values is gathered over: enough to see blanks,
// zeros and repeated values of a real export, few enough that detection stays well under a
// second on a file of a million rows.
constexpr std::size_t kEvidenceRows = 2'000;

// The value a customer cell stands for, as normalisation matches customers.
std::string customer_key(std::string_view cell) { return lower_case(trim_unicode(cell)); }

// Columns proposed as the customer whose filled cells so far hold one value, by column: the value.
std::map<std::size_t, std::string> one_value_candidates(const std::vector<ColumnProposal>& proposals) {
    std::map<std::size_t, std::string> candidates;
    for (std::size_t i = 0; i < proposals.size(); ++i) {
        const auto& p = proposals[i];
        if (p.remembered || p.role != "customer" || !p.evidence.one_value() || p.samples.empty()) continue;
        candidates.emplace(i, *p.evidence.values.begin());
    }
    return candidates;
}

// Drops the candidates whose cell in the row holds another value; true while any is left.
bool observe_one_value(const std::vector<std::string>& row, std::map<std::size_t, std::string>& candidates) {
    for (auto it = candidates.begin(); it != candidates.end();) {
        const bool other = it->first < row.size() && !trim_unicode(row[it->first]).empty() &&
                           customer_key(row[it->first]) != it->second;
        it = other ? candidates.erase(it) : std::next(it);
    }
    return !candidates.empty();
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

Result<std::vector<ColumnDetection>> detect_stored_columns(const Connection& conn, const std::string& import_id) {
    auto stored = read_stored_import(conn, import_id);
    if (!stored) return std::unexpected(std::move(stored.error()));
    const auto& columns = stored->columns;
    // The first ten rows are the samples shown; the evidence of each column's values is read over
    // up to kEvidenceRows rows, and more are read only while a date column needs them to settle
    // its order or a customer column to show a second value.
    StoredRows stored_rows(conn, stored->rowid);
    const Rows rows = stored_rows.next_rows(10);
    // A file without a header row has numbered columns, the same for every file of its width:
    // what was chosen for one bank's layout says nothing of another's.
    const auto remembered = stored->headerless ? std::map<std::string, std::string>{}
                                               : remembered_mapping(conn, columns);

    std::vector<ColumnEvidence> column_evidence(columns.size());
    for (std::size_t index = 0; index < columns.size(); ++index)
        column_evidence[index].date_cells = stored->holds_date_cells(index);
    auto observe_evidence = [&](const std::vector<std::string>& cells) {
        for (std::size_t index = 0; index < columns.size(); ++index)
            column_evidence[index].observe(index < cells.size() ? std::string_view(cells[index]) : std::string_view());
    };
    for (const auto& r : rows) observe_evidence(r);
    auto evidence = date_columns_to_settle(columns.size(), rows);
    bool dates_open = !evidence.empty() && observe_rows(rows, evidence);
    std::vector<std::string> row;
    std::size_t read = rows.size();
    bool more = rows.size() == 10;
    while (more && read < kEvidenceRows && (more = stored_rows.next(row))) {
        ++read;
        observe_evidence(row);
        if (dates_open) dates_open = observe_dates(row, evidence);
    }

    std::vector<ColumnProposal> proposals;
    proposals.reserve(columns.size());
    for (std::size_t index = 0; index < columns.size(); ++index) {
        ColumnProposal p{.header = columns[index], .samples = sample_column_values(rows, index, 10)};
        if (auto it = remembered.find(columns[index]); it != remembered.end()) {
            p.role = it->second;
            p.confidence = 1.0;
            p.remembered = true;
        } else {
            auto guess = detect_column_role(columns[index], column_evidence[index]);
            p.role = std::move(guess.role);
            p.confidence = guess.confidence;
        }
        p.evidence = std::move(column_evidence[index]);
        proposals.push_back(std::move(p));
    }

    auto one_value = one_value_candidates(proposals);
    const auto looked_at = one_value;
    bool values_open = !one_value.empty();
    for (; more && (dates_open || values_open) && stored_rows.next(row); ++read) {
        if (dates_open) dates_open = observe_dates(row, evidence);
        if (values_open) values_open = read < kOneValueRows && observe_one_value(row, one_value);
    }
    for (const auto& [index, value] : looked_at) {
        // A second value past the rows of evidence: the column holds more than one.
        if (one_value.contains(index)) proposals[index].one_value = true;
        else proposals[index].evidence.more_values = true;
    }
    auto dates = preview_dates(columns.size(), rows, evidence, stored->workbook);

    keep_one_column_per_role(proposals);
    propose_money_kept(proposals);
    // Where no header names a description (none does in a file without a header row), the
    // text column whose values read as words and vary most is proposed.
    propose_description(proposals);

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
            .remembered = p.remembered,
        });
    }
    return detections;
}

}  // namespace vantrel::import
