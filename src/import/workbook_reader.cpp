#include "import/workbook_reader.hpp"

#include <algorithm>
#include <string_view>

#include "import/import_formats.hpp"
#include "import/input_file.hpp"
#include "import/workbook_kinds.hpp"

namespace vantrel::import {

namespace {

// Whether the extension of the path's last component has no upper-case letter.
bool extension_in_lower_case(std::string_view path) {
    const std::string_view name = path.substr(path.rfind('/') + 1);
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return true;
    const std::string_view extension = name.substr(dot + 1);
    return std::none_of(extension.begin(), extension.end(), [](unsigned char c) { return c >= 'A' && c <= 'Z'; });
}

}  // namespace

ReadStatus read_excel_file(const std::string& path, TableSink& sink, const WorkbookLimits& limits,
                           WorkbookSheets* sheets) {
    WorkbookSheets unused;
    WorkbookSheets& said = sheets ? *sheets : unused;
    const auto reader = import_reader_of_path(path);
    const InputFile file(path);
    if (!file.ok()) return ReadStatus::failure("Failed to open Excel file: " + file.error());
    workbook::Opened opened;
    // A kind named in lower case is read as that kind. Other spellings (REPORT.XLSX, or a .XLS
    // that an older tool wrote as an xlsx) and a path whose name gives no workbook kind are read
    // by the first kind that opens the file.
    if (extension_in_lower_case(path)) {
        if (reader == ImportReader::xlsx) return workbook::read_xlsx(file.fd(), sink, limits, opened, said);
        if (reader == ImportReader::xls) return workbook::read_xls(file.fd(), sink, limits, opened, said);
    }
    ReadStatus status = workbook::read_xls(file.fd(), sink, limits, opened, said);
    if (opened.ok) return status;
    status = workbook::read_xlsx(file.fd(), sink, limits, opened, said);
    if (opened.ok) return status;
    return ReadStatus::failure("Failed to open Excel file: Cannot detect file format");
}

}  // namespace vantrel::import
