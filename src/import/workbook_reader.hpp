#pragma once
// The workbook reader: the first sheet of an xlsx workbook (zip archive of XML parts, read as a
// stream) or of a legacy xls workbook, as a header row and data rows of cell texts.

#include <string>

#include "import/table.hpp"

namespace vantrel::import {

// Reads the first sheet of the workbook at `path` into `sink`. The kind is chosen from the
// extension exactly as written: "xlsx", "xlsm", "xlam" as xlsx, "xls", "xla" as legacy; any other
// spelling tries legacy, then xlsx. Anything but a regular file is refused before it is read.
// Errors are the full texts the import reports.
ReadStatus read_excel_file(const std::string& path, TableSink& sink, const WorkbookLimits& limits = {});

}  // namespace vantrel::import
