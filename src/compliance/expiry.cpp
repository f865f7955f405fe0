/*
 * Grades documents by the days left until expiry, with the same 30 and 90 day limits in two
 * places: expiry_status grades one date in memory, while check_expiring_compliance_documents moves
 * the stored statuses in SQL and lists the urgent rows. The dashboard counts read the stored
 * status and no dates, so they are only as current as the last write of that column. expiry_notice
 * works from plain counts and needs no database.
 */
#include "compliance/expiry.hpp"

#include <cmath>
#include <cstdint>

#include <fmt/format.h>

#include "database/connection.hpp"
#include "records/record_queries.hpp"
#include "records/row_mapping.hpp"
#include "services/clock.hpp"

namespace vantrel {

using namespace std::chrono;

namespace {

using DocList = Result<std::vector<ComplianceDocument>>;

}  // namespace

// Built on the first call and kept for the life of the program; callers append their own WHERE and
// ORDER BY to a copy of the text.
const std::string& compliance_document_select() {
    static const std::string sql = "SELECT " + select_columns<ComplianceDocument>() + " FROM compliance_documents";
    return sql;
}

// ---- expiry states -----------------------------------------------------------------------------

std::string expiry_status(const std::optional<std::string>& expiry_date, sys_days today) {
    if (!expiry_date) return "no_expiry";
    const auto date = parse_calendar_date(*expiry_date);
    if (!date) return "valid";
    // Counted in whole days, so the expiry day itself is not yet expired: 0 left gives
    // "expiring_very_soon", -1 "expired", 31 "expiring_soon" and 91 "valid".
    const auto left = (*date - today).count();
    if (left < 0) return "expired";
    if (left <= 30) return "expiring_very_soon";
    if (left <= 90) return "expiring_soon";
    return "valid";
}

// ---- expiry tracking ---------------------------------------------------------------------------

DocList check_expiring_compliance_documents(DatabaseConnection& db, const Clock& clock) {
    const sys_days today = utc_today(clock);
    // The limits are bound as text and compared with expiry_date as text, so stored dates must
    // sort the way format_calendar_date writes them.
    const std::string d0 = format_calendar_date(today);
    const std::string d30 = format_calendar_date(today + days(30));
    const std::string d90 = format_calendar_date(today + days(90));
    return db.with_lock([&](Connection& conn) -> DocList {
        // Each statement touches only rows whose status changes, so `updated_at` moves with it.
        constexpr std::string_view set = "UPDATE compliance_documents SET status = ";
        constexpr std::string_view stamp = ", updated_at = datetime('now') WHERE expiry_date IS NOT NULL AND ";
        const std::string expired = fmt::format("{}'expired'{}expiry_date < ?1 AND status != 'expired'", set, stamp);
        const std::string very_soon = fmt::format(
            "{}'expiring_very_soon'{}expiry_date >= ?1 AND expiry_date <= ?2 AND status NOT IN ('expired', "
            "'expiring_very_soon')",
            set, stamp);
        // Here ?1 is the 30 day limit and is excluded, so a date exactly 30 days ahead belongs to
        // the statement before.
        const std::string soon = fmt::format(
            "{}'expiring_soon'{}expiry_date > ?1 AND expiry_date <= ?2 AND status NOT IN ('expired', "
            "'expiring_very_soon', 'expiring_soon')",
            set, stamp);
        // ?1 is now the 90 day limit. This is the only one of the four that can take a row out of
        // "expired".
        const std::string valid = fmt::format("{}'valid'{}expiry_date > ?1 AND status NOT IN ('valid')", set, stamp);
        if (auto r = conn.execute(expired, d0); !r) return std::unexpected(database_failure(r.error()));
        if (auto r = conn.execute(very_soon, d0, d30); !r) return std::unexpected(database_failure(r.error()));
        if (auto r = conn.execute(soon, d30, d90); !r) return std::unexpected(database_failure(r.error()));
        if (auto r = conn.execute(valid, d90); !r) return std::unexpected(database_failure(r.error()));
        // Must follow the updates, since it selects by the statuses they have just written.
        auto docs = conn.query_map(compliance_document_select() +
                                       " WHERE status IN ('expired', 'expiring_very_soon', 'expiring_soon') "
                                       "ORDER BY expiry_date ASC",
                                   record_from_row<ComplianceDocument>);
        if (!docs) return std::unexpected(database_failure(docs.error()));
        return std::move(*docs);
    });
}

Result<ComplianceDashboardStats> get_compliance_dashboard_stats(DatabaseConnection& db) {
    return db.with_lock([&](Connection& conn) -> Result<ComplianceDashboardStats> {
        std::int32_t counts[5] = {};
        constexpr const char* queries[5] = {
            "SELECT COUNT(*) FROM compliance_documents",
            "SELECT COUNT(*) FROM compliance_documents WHERE status = 'expired'",
            "SELECT COUNT(*) FROM compliance_documents WHERE status = 'expiring_very_soon'",
            "SELECT COUNT(*) FROM compliance_documents WHERE status = 'expiring_soon'",
            "SELECT COUNT(*) FROM compliance_documents WHERE status IN ('valid', 'no_expiry')",
        };
        for (int i = 0; i < 5; ++i) {
            auto n = conn.query_value<std::int32_t>(queries[i]);
            if (!n) return std::unexpected(database_failure(n.error()));
            counts[i] = *n;
        }
        // The names follow the order of the queries; the record built below takes the three urgent
        // counts the other way round, so the two orders must not be mixed up.
        const auto [total, expired, very_soon, soon, good] = counts;
        // Scaling by 10 around the rounding keeps one decimal: 2 good of 3 gives 666.67, rounded
        // to 667, hence 66.7. An empty register scores 100 and avoids dividing by zero.
        const double score =
            total < 1 ? 100.0 : std::round(static_cast<double>(good) / total * 100.0 * 10.0) / 10.0;
        return ComplianceDashboardStats{total, soon, very_soon, expired, score};
    });
}

std::optional<ExpiryNotice> expiry_notice(int expired, int expiring_very_soon) {
    // Returning here means that 2 expired and 5 expiring documents produce a notice about the 2
    // alone. The endings agree with the count: "1 document has expired and needs", "2 documents
    // have expired and need".
    if (expired >= 1)
        return ExpiryNotice{"Wardel - Expired Documents",
                            fmt::format("{} document{} expired and need{} immediate attention", expired,
                                        expired == 1 ? " has" : "s have", expired == 1 ? "s" : "")};
    if (expiring_very_soon >= 1)
        return ExpiryNotice{"Wardel - Expiring Soon",
                            fmt::format("{} document{} expiring within 30 days", expiring_very_soon,
                                        expiring_very_soon == 1 ? " is" : "s are")};
    return std::nullopt;
}

}  // namespace vantrel
