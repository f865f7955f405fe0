#pragma once
// Workbook structure: the relationships that lead from the package to the workbook, its first
// sheet, shared strings and styles, and the workbook's sheet list.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "import/workbook_xml.hpp"

namespace vantrel::import::workbook {

// The targets of the relationships the reader follows: the workbook part from the package's
// relationships; the first sheet's part (by its relationship id), the other sheets' parts and the
// shared strings from the workbook's. Nothing else of a relationships part is kept.
class RelationshipsHandler final : public XmlHandler {
public:
    explicit RelationshipsHandler(std::size_t max_entries, std::string sheet_id = {})
        : sheet_id_(std::move(sheet_id)), max_entries_(max_entries) {}

    void start(std::string_view name, const XML_Char** attrs) override;
    void end(std::string_view) override {}

    std::string office_document, shared_strings, styles, worksheet;
    // Every worksheet's part by relationship id (bounded like the entries themselves).
    std::unordered_map<std::string, std::string> worksheets;

private:
    std::string sheet_id_;
    std::size_t max_entries_, count_ = 0;
};

// The workbook's first sheet entry (every entry counts, hidden or not); of the others, the
// relationship ids of the first `max_others` are kept and the rest counted.
class WorkbookHandler final : public XmlHandler {
public:
    explicit WorkbookHandler(std::size_t max_entries, std::size_t max_others = 0)
        : max_entries_(max_entries), max_others_(max_others) {}

    void start(std::string_view name, const XML_Char** attrs) override;
    void end(std::string_view) override {}
    bool has_sheets() const { return sheets_ > 0; }

    std::string first_name, first_relationship;
    std::vector<std::string> other_relationships;

private:
    std::size_t max_entries_, max_others_, sheets_ = 0;
};

// Resolves a relationship target against the folder of the part that names it.
std::string resolve_part(std::string_view base_folder, std::string_view target);
// The folder of a part, with its closing "/" ("" at the top).
std::string folder_of(std::string_view part);
// The relationships part that belongs to `part`.
std::string rels_of(std::string_view part);

}  // namespace vantrel::import::workbook
