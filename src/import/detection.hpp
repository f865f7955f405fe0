#pragma once
// Column detection over a stored import: a proposed role for every column, each role on one
// column. Works on the database, so it stays out of the fuzzing build.

#include <expected>
#include <string>
#include <vector>

#include "error.hpp"
#include "records/import_records.hpp"

namespace vantrel {
class Connection;
}

namespace vantrel::import {

// How many rows the preview shows.
inline constexpr std::size_t kPreviewRows = 5;

// A proposed role for every column of a stored import: the role remembered for the same set of
// column names, else a guess from the header and the first ten values, each role then kept on one
// column. Each carries the dates its cells in the preview's rows would be stored with, were it the
// date column. Reads only; the caller holds the connection's lock.
Result<std::vector<ColumnDetection>> detect_stored_columns(const Connection& conn, const std::string& import_id);

}  // namespace vantrel::import
