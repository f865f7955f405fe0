#pragma once
// Compliance-document records as the page receives them.

#include <cstdint>
#include <optional>
#include <string>

#include "ipc/record.hpp"

namespace vantrel {

// Table `compliance_documents`, every column in table order, and the page's inputs that add and
// change a document. `file_size` is in bytes; `reminder_days` is the stored text ("90,30,14,7"),
// not a list. The status follows from the expiry date, and the stored file's path and size from
// the file itself: the page gives none of them. A new document names its file after the fields
// the owner types; a change leaves the file alone (it is replaced on its own).
#define VANTREL_COMPLIANCE_DOCUMENT_FIELDS(F)                                    \
    /* field                type                         create    update  */  \
    F(id,                   std::string,                 no,       id)         \
    F(user_id,              std::string,                 same,     no)         \
    F(name,                 std::string,                 same,     optional)   \
    F(category,             std::string,                 same,     optional)   \
    F(subcategory,          std::optional<std::string>,  same,     optional)   \
    F(issuing_authority,    std::optional<std::string>,  same,     optional)   \
    F(document_number,      std::optional<std::string>,  same,     optional)   \
    F(holder_name,          std::optional<std::string>,  same,     optional)   \
    F(issue_date,           std::optional<std::string>,  same,     optional)   \
    F(expiry_date,          std::optional<std::string>,  same,     optional)   \
    F(status,               std::string,                 no,       no)         \
    F(file_path,            std::optional<std::string>,  no,       no)         \
    F(file_name,            std::optional<std::string>,  last,     no)         \
    F(file_size,            std::optional<std::int64_t>, no,       no)         \
    F(file_type,            std::optional<std::string>,  last,     no)         \
    F(notes,                std::optional<std::string>,  same,     optional)   \
    F(reminder_days,        std::optional<std::string>,  same,     optional)   \
    F(created_at,           std::string,                 no,       no)         \
    F(updated_at,           std::string,                 no,       no)
VANTREL_TABLE_RECORD(ComplianceDocument, VANTREL_COMPLIANCE_DOCUMENT_FIELDS);
VANTREL_CREATE_INPUT(CreateComplianceDocumentInput, VANTREL_COMPLIANCE_DOCUMENT_FIELDS);
VANTREL_UPDATE_INPUT(UpdateComplianceDocumentInput, VANTREL_COMPLIANCE_DOCUMENT_FIELDS);
#define VANTREL_COMPLIANCE_DOCUMENT_TEXT(L)                                                         \
    L(id, kLineText) L(user_id, kLineText) L(name, kLineText) L(category, kLineText)               \
    L(subcategory, kLineText) L(issuing_authority, kLineText) L(document_number, kLineText)        \
    L(holder_name, kLineText) L(issue_date, kLineText) L(expiry_date, kLineText)                   \
    L(notes, kNoteText) L(reminder_days, kLineText) L(file_name, kLineText) L(file_type, kLineText)
VANTREL_TEXT_LIMITS(CreateComplianceDocumentInput, VANTREL_COMPLIANCE_DOCUMENT_TEXT);
VANTREL_TEXT_LIMITS(UpdateComplianceDocumentInput, VANTREL_COMPLIANCE_DOCUMENT_TEXT);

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
