#pragma once
// Expiry tracking of the compliance register: the states a document's expiry date puts it in, the
// refresh of the stored states with the list of documents needing attention, the dashboard counts
// and the notice the monitor shows. Shared by the register's commands and the expiry monitor.

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error.hpp"
#include "records/calendar_date.hpp"
#include "records/compliance.hpp"

namespace vantrel {

class Clock;
class DatabaseConnection;

// SELECT of every column of `compliance_documents`, in the record's order.
const std::string& compliance_document_select();

// ---- expiry states -------------------------------------------------------------------------

// "no_expiry" without a date; "valid" for a text that is not a date; else by the days left:
// below 0 "expired", up to 30 "expiring_very_soon", up to 90 "expiring_soon", beyond "valid".
std::string expiry_status(const std::optional<std::string>& expiry_date, std::chrono::sys_days today);

// ---- expiry tracking -----------------------------------------------------------------------

// Moves stored statuses to today's (towards more urgency; beyond 90 days back to "valid") and
// lists the documents that need attention, by expiry date.
Result<std::vector<ComplianceDocument>> check_expiring_compliance_documents(
    DatabaseConnection& db, const Clock& clock);

// Counts the stored statuses; the score is the share in good standing, in percent to one place.
Result<ComplianceDashboardStats> get_compliance_dashboard_stats(DatabaseConnection& db);

// The notification the monitor shows for these counts, if any: expired documents first.
struct ExpiryNotice {
    std::string title;
    std::string body;
};
std::optional<ExpiryNotice> expiry_notice(int expired, int expiring_very_soon);

}  // namespace vantrel
