#pragma once
// The CSV reader: fields separated by commas, semicolons or tabs (the one that splits the header and
// the first lines into the same number of fields; a file that does not say which is refused),
// double-quoted fields (a doubled quote stands for one; a quote never closed is refused with its
// line), records ending at CR, LF or CR LF, a leading UTF-8 byte-order mark skipped, blank lines
// skipped, every record as wide as the header record, every field valid UTF-8, and within the
// import's limits on cells, columns and rows. The file is read in blocks, so memory follows the
// widest record (bounded by those limits), not the file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "import/table.hpp"

namespace vantrel::import {

// Reads the CSV file at `path` into `sink`; anything but a regular file is refused before it is
// read. Errors are the full texts the import reports ("Failed to read CSV row: ..." and the rest).
ReadStatus read_csv_file(const std::string& path, TableSink& sink);

// The same over bytes already in memory (fuzzing, tests), handed to the parser `block` bytes at a
// time as a file would be.
ReadStatus read_csv_bytes(std::string_view bytes, TableSink& sink, std::size_t block = SIZE_MAX);

}  // namespace vantrel::import
