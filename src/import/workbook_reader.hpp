#pragma once
// The workbook reader: the first sheet of an xlsx workbook (zip archive of XML parts, read as a
// stream) or of a legacy xls workbook, as a header row and data rows of cell texts.

#include <string>

#include "import/table.hpp"

namespace vantrel::import {

// Reads the first sheet of the workbook at `path` into `sink`. The kind is the one the import
// formats give the extension, in any letter case; a path whose extension names no workbook kind
// tries legacy, then xlsx. Anything but a regular file is refused before it is read.
// Errors are the full texts the import reports. On success `sheets`, where given, names the sheet
// read and counts the later sheets that hold rows.
ReadStatus read_excel_file(const std::string& path, TableSink& sink, const WorkbookLimits& limits = {},
                           WorkbookSheets* sheets = nullptr);

}  // namespace vantrel::import
