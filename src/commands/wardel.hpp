#pragma once
// The compliance register's commands (tables `compliance_documents` and `compliance_categories`):
// documents with their stored files, the category catalogue and the CSV export; expiry states and
// the dashboard figures live in compliance/expiry.hpp. Database failures come back as the
// database's own text.

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compliance/expiry.hpp"
#include "records/compliance.hpp"
#include "error.hpp"

namespace vantrel {

class Clock;
class DatabaseConnection;
class Opener;
namespace ipc {
class AppHandle;
}

// ---- register ------------------------------------------------------------------------------

// Stores a new document, with its file when bytes are given (at most 10 MiB, of an allowed type),
// and answers the row as stored. A file whose row cannot be stored is removed again.
Result<ComplianceDocument> create_compliance_document(
    CreateComplianceDocumentInput input, std::optional<std::vector<std::uint8_t>> file_data,
    const ipc::AppHandle& app, DatabaseConnection& db, const Clock& clock);

// Sets the given fields, the status when an expiry date is given, and `updated_at`.
Result<ComplianceDocument> update_compliance_document(UpdateComplianceDocumentInput input,
                                                      DatabaseConnection& db,
                                                      const Clock& clock);

Result<std::optional<ComplianceDocument>> get_compliance_document(std::string id,
                                                                  DatabaseConnection& db);
// Lists by expiry date, documents without one last.
Result<std::vector<ComplianceDocument>> get_all_compliance_documents(DatabaseConnection& db);
Result<std::vector<ComplianceDocument>> get_compliance_documents_by_status(
    std::string status, DatabaseConnection& db);
Result<std::vector<ComplianceDocument>> get_compliance_documents_by_category(
    std::string category, DatabaseConnection& db);
// Name, subcategory, notes or holder containing the query (SQLite LIKE: `%` and `_` are wildcards).
Result<std::vector<ComplianceDocument>> search_compliance_documents(std::string query,
                                                                    DatabaseConnection& db);

// ---- stored files --------------------------------------------------------------------------

// Replaces the document's file; the old file goes once the new one is recorded. An unknown id
// answers "Query returned no rows" and writes nothing.
Result<ComplianceDocument> replace_compliance_document_file(
    std::string id, std::vector<std::uint8_t> file_data, std::string file_name, std::string file_type,
    const ipc::AppHandle& app, DatabaseConnection& db, const Clock& clock);

// Hands the stored file to the desktop's default application.
Result<void> open_compliance_document_file(std::string id, DatabaseConnection& db,
                                           Opener& opener);

// Removes the stored file (a failure there is ignored) and the row.
Result<void> delete_compliance_document(std::string id, DatabaseConnection& db);

// Removes every stored document file, keeping the folder; errors are ignored.
void remove_stored_compliance_files(const ipc::AppHandle& app);

// ---- categories and export -----------------------------------------------------------------

// The catalogue by category, then subcategory; with an industry, the rows of that industry and
// those that apply to all.
Result<std::vector<ComplianceCategory>> get_compliance_categories(
    std::optional<std::string> industry, DatabaseConnection& db);

Result<ComplianceCategory> create_custom_compliance_category(
    std::string category, std::string subcategory, std::optional<std::string> description,
    std::optional<std::int32_t> typical_validity_months, DatabaseConnection& db, const Clock& clock);

// The register as CSV text (LF line ends, every field quoted), by category, then name.
Result<std::string> export_compliance_csv(DatabaseConnection& db);

}  // namespace vantrel
