#pragma once
// The two workbook kinds the import reads: xlsx (a zip archive of XML parts) and the legacy
// binary xls.

#include <string>

#include "import/table.hpp"

namespace vantrel::import::workbook {

struct Opened {
    bool ok = false;
    std::string error;  // the reader's text when the workbook could not be opened
};

// Each reads the first sheet of the workbook open at `fd` (which stays the caller's) into
// `sink`, and says in `sheets` which sheet that was and how many later ones hold rows. `opened`
// says whether it got past opening, for the trial order of unnamed kinds.
ReadStatus read_xlsx(int fd, TableSink& sink, const WorkbookLimits& limits, Opened& opened, WorkbookSheets& sheets);
ReadStatus read_xls(int fd, TableSink& sink, const WorkbookLimits& limits, Opened& opened, WorkbookSheets& sheets);

}  // namespace vantrel::import::workbook
