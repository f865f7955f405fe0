/*
 * Reads an xlsx workbook by following its relationships: from the package to the workbook part,
 * and from there to the first sheet, the shared strings and the styles. Strings and styles are
 * loaded before the sheet, whose cells need both. The sheet is first streamed to the sink, and
 * read a second time as a whole if the streaming rows report that they have widened. Until
 * `opened.ok` is set a failure means the file did not open as this kind, which lets the caller
 * give its own answer; after that the status returned here is final.
 */
#include "import/workbook_kinds.hpp"

#include "import/sheet_cells.hpp"
#include "import/workbook_parts.hpp"
#include "import/workbook_sheet.hpp"
#include "import/workbook_xml.hpp"

namespace vantrel::import::workbook {

namespace {

// The later sheets that hold a value, each read only up to its first one.
std::size_t other_sheets_with_rows(const Archive& archive, const WorkbookHandler& workbook,
                                   const RelationshipsHandler& rels, const std::string& folder,
                                   const SharedStringsHandler& strings, const WorkbookLimits& limits) {
    std::size_t count = 0;
    for (const auto& id : workbook.other_relationships) {
        const auto target = rels.worksheets.find(id);
        // A sheet whose id leads to no worksheet part is passed over without an error.
        if (target == rels.worksheets.end()) continue;
        if (sheet_holds_value(archive, resolve_part(folder, target->second), limits.max_member_bytes, strings))
            ++count;
    }
    return count;
}

}  // namespace

ReadStatus read_xlsx(int fd, TableSink& sink, const WorkbookLimits& limits, Opened& opened, WorkbookSheets& sheets) {
    Archive archive(fd);
    if (!archive.error.empty()) {
        opened.error = archive.error;
        return ReadStatus::failure("Failed to open Excel file: " + archive.error);
    }
    auto open_failure = [&](std::string text) {
        opened.error = text;
        return ReadStatus::failure("Failed to open Excel file: " + text);
    };

    // Used when the package has no relationships part, or one that names no office document.
    std::string workbook_part = "xl/workbook.xml";
    if (archive.has("_rels/.rels")) {
        RelationshipsHandler root(limits.max_listed_entries);
        if (auto e = archive.parse("_rels/.rels", root, limits.max_member_bytes); !e.empty()) return open_failure(e);
        if (!root.office_document.empty()) workbook_part = resolve_part("", root.office_document);
    }
    WorkbookHandler workbook(limits.max_listed_entries, limits.max_other_sheets);
    if (auto e = archive.parse(workbook_part, workbook, limits.max_member_bytes); !e.empty()) return open_failure(e);
    // Comes after the workbook part because it needs the first sheet's relationship id to pick
    // that sheet's target.
    RelationshipsHandler rels(limits.max_listed_entries, workbook.first_relationship);
    const std::string rels_part = rels_of(workbook_part);
    if (archive.has(rels_part)) {
        if (auto e = archive.parse(rels_part, rels, limits.max_member_bytes); !e.empty()) return open_failure(e);
    }
    // From here on errors concern the content, and a caller trying several kinds must stop at this
    // one.
    opened.ok = true;

    if (!workbook.has_sheets()) return ReadStatus::failure("Excel file has no sheets");
    const std::string& first_name = workbook.first_name;

    const std::string folder = folder_of(workbook_part);
    const std::string sheet_part = rels.worksheet.empty() ? std::string() : resolve_part(folder, rels.worksheet);
    const std::string strings_part =
        rels.shared_strings.empty() ? std::string() : resolve_part(folder, rels.shared_strings);
    // Also reached when the workbook has no relationships part, since nothing then names the
    // sheet.
    if (sheet_part.empty()) return ReadStatus::failure(sheet_error(first_name, "worksheet not found"));

    SharedStringsHandler strings(limits.max_shared_strings);
    // A listed but absent strings part is no error by itself; the table stays empty, and a cell
    // that points into it then fails.
    if (!strings_part.empty() && archive.has(strings_part)) {
        if (auto e = archive.parse(strings_part, strings, limits.max_member_bytes); !e.empty())
            return ReadStatus::failure(sheet_error(first_name, e));
    }
    // The cell formats tell date cells from numbers; a workbook without them has no date cells.
    StylesHandler styles(limits.max_listed_entries);
    const std::string styles_part = rels.styles.empty() ? std::string() : resolve_part(folder, rels.styles);
    if (!styles_part.empty() && archive.has(styles_part)) {
        if (auto e = archive.parse(styles_part, styles, limits.max_member_bytes); !e.empty())
            return ReadStatus::failure(sheet_error(first_name, e));
    }
    // Both ways of reading end here. The other sheets are looked into only after success, so a
    // failed read leaves `sheets` untouched and costs no further parsing.
    auto said = [&](ReadStatus status) {
        if (status.ok()) {
            sheets.sheet = first_name;
            sheets.other_sheets_with_rows = other_sheets_with_rows(archive, workbook, rels, folder, strings, limits);
        }
        return status;
    };
    SheetRows rows(sink, limits.max_sheet_bytes);
    const std::string e = parse_sheet(archive, sheet_part, limits.max_member_bytes, strings, styles.date_formats, rows);
    // Asked before `e`, because the text of a parse that ended with widened rows is not reported;
    // the second reading gives the answer.
    if (!rows.widened()) {
        if (e.empty()) {
            const ReadStatus status = rows.finish();
            // finish() can itself find the rows widened, so the question is put again before its
            // status counts.
            if (!rows.widened()) return said(status);
        } else {
            // whole_answer() marks a text that is complete as it stands and must not get the
            // sheet's name in front.
            return ReadStatus::failure(rows.whole_answer() ? e : sheet_error(first_name, e));
        }
    }

    // Rare: a cell lies outside the header row's columns, so the sheet is read again whole.
    SheetCells cells(limits.max_sheet_bytes);
    if (auto again = parse_sheet(archive, sheet_part, limits.max_member_bytes, strings, styles.date_formats, cells);
        !again.empty())
        return ReadStatus::failure(sheet_error(first_name, again));
    return said(cells.emit(sink));
}

}  // namespace vantrel::import::workbook
