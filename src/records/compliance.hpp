#pragma once
// Compliance-document records as the page receives them.

#include <cstdint>
#include <optional>
#include <string>

#include "ipc/record.hpp"

namespace vantrel {

// Table `compliance_documents`, every column in table order. `file_size` is in bytes;
// `reminder_days` is the stored text ("90,30,14,7"), not a list.
struct ComplianceDocument {
    std::string id;
    std::string user_id;
    std::string name;
    std::string category;
    std::optional<std::string> subcategory;
    std::optional<std::string> issuing_authority;
    std::optional<std::string> document_number;
    std::optional<std::string> holder_name;
    std::optional<std::string> issue_date;
    std::optional<std::string> expiry_date;
    std::string status;
    std::optional<std::string> file_path;
    std::optional<std::string> file_name;
    std::optional<std::int64_t> file_size;
    std::optional<std::string> file_type;
    std::optional<std::string> notes;
    std::optional<std::string> reminder_days;
    std::string created_at;
    std::string updated_at;
};
VANTREL_RECORD(ComplianceDocument, VANTREL_FIELD(id), VANTREL_FIELD(user_id), VANTREL_FIELD(name),
               VANTREL_FIELD(category), VANTREL_FIELD(subcategory), VANTREL_FIELD(issuing_authority),
               VANTREL_FIELD(document_number), VANTREL_FIELD(holder_name), VANTREL_FIELD(issue_date),
               VANTREL_FIELD(expiry_date), VANTREL_FIELD(status), VANTREL_FIELD(file_path), VANTREL_FIELD(file_name),
               VANTREL_FIELD(file_size), VANTREL_FIELD(file_type), VANTREL_FIELD(notes), VANTREL_FIELD(reminder_days),
               VANTREL_FIELD(created_at), VANTREL_FIELD(updated_at));

// Table `compliance_categories`, every column.
struct ComplianceCategory {
    std::string id;
    std::string category;
    std::string subcategory;
    std::optional<std::string> industry;
    std::optional<std::string> description;
    std::optional<std::int32_t> typical_validity_months;
    bool is_custom = false;
    std::string created_at;
};
VANTREL_RECORD(ComplianceCategory, VANTREL_FIELD(id), VANTREL_FIELD(category), VANTREL_FIELD(subcategory),
               VANTREL_FIELD(industry), VANTREL_FIELD(description), VANTREL_FIELD(typical_validity_months),
               VANTREL_FIELD(is_custom), VANTREL_FIELD(created_at));

// Figures over the stored statuses; also the payload of the event `wardel-stats-updated`.
struct ComplianceDashboardStats {
    std::int32_t total_documents = 0;
    std::int32_t expiring_soon = 0;
    std::int32_t expiring_very_soon = 0;
    std::int32_t expired = 0;
    double compliance_score = 0.0;
};
VANTREL_RECORD(ComplianceDashboardStats, VANTREL_FIELD(total_documents), VANTREL_FIELD(expiring_soon),
               VANTREL_FIELD(expiring_very_soon), VANTREL_FIELD(expired), VANTREL_FIELD(compliance_score));

}  // namespace vantrel
