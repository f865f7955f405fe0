/*
 * Collects part targets and sheet ids from a workbook's XML, and works out part names from them.
 * Relationship ids link a sheet to its target, and a target is resolved against a folder to give a
 * plain name without dots or a leading slash.
 */
#include "import/workbook_parts.hpp"

#include <vector>

namespace vantrel::import::workbook {

void RelationshipsHandler::start(std::string_view name, const XML_Char** attrs) {
    if (name != "Relationship") return;
    // Counted before the attributes are checked, so incomplete entries use up the limit too.
    if (!within_limit(++count_, max_entries_, "relationships")) return;
    const char* id = attribute(attrs, "Id");
    const char* type = attribute(attrs, "Type");
    const char* target = attribute(attrs, "Target");
    if (!id || !type || !target) return;
    const std::string_view kind(type);
    // Where a kind is listed twice, the last one counts.
    if (kind.ends_with("/officeDocument")) office_document.assign(target);
    if (kind.ends_with("/sharedStrings")) shared_strings.assign(target);
    if (kind.ends_with("/styles")) styles.assign(target);
    if (kind.ends_with("/worksheet")) {
        if (!sheet_id_.empty() && sheet_id_ == id) worksheet.assign(target);
        worksheets.insert_or_assign(id, target);
    }
}

void WorkbookHandler::start(std::string_view name, const XML_Char** attrs) {
    if (name != "sheet") return;
    if (!within_limit(++sheets_, max_entries_, "sheets")) return;
    const char* rel = attribute(attrs, "id");
    if (sheets_ > 1) {
        // A sheet without an id still takes a place as an empty string, so the list's size keeps
        // counting sheets, up to max_others_.
        if (other_relationships.size() < max_others_) other_relationships.emplace_back(rel ? rel : "");
        return;
    }
    const char* sheet = attribute(attrs, "name");
    first_name.assign(sheet ? sheet : "");
    first_relationship.assign(rel ? rel : "");
}

std::string resolve_part(std::string_view base_folder, std::string_view target) {
    // The folder is joined without a separator, so it must be empty or end in a slash, as
    // folder_of returns it. With xl/ the target ../docs/a.xml becomes docs/a.xml, while
    // /docs/a.xml ignores the folder.
    std::string joined = target.starts_with('/') ? std::string(target.substr(1))
                                                 : std::string(base_folder) + std::string(target);
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= joined.size()) {
        std::size_t slash = joined.find('/', start);
        if (slash == std::string::npos) slash = joined.size();
        const std::string part = joined.substr(start, slash - start);
        if (part == "..") {
            // At the root a further step up is dropped, so the result never climbs above it.
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
    return out;
}

std::string folder_of(std::string_view part) {
    const auto slash = part.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(part.substr(0, slash + 1));
}

std::string rels_of(std::string_view part) {
    const auto slash = part.rfind('/');
    const std::string_view base = slash == std::string_view::npos ? part : part.substr(slash + 1);
    // For xl/workbook.xml this gives xl/_rels/workbook.xml.rels; a part without a folder gets a
    // name starting with _rels/.
    return folder_of(part) + "_rels/" + std::string(base) + ".rels";
}

}  // namespace vantrel::import::workbook
