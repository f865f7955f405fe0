#pragma once
// Normalisation: the rows of a stored import become transactions and customers under the mapping
// the owner confirmed. Every row of a file that moves money is its own transaction; a row without
// a date or an amount, one whose amount is 0, one whose payment did not happen and a line that
// repeats a document already counted are left out and counted with their reason. The run is one
// SQL transaction, so one that fails leaves the database as it was. Works on the database, so it
// stays out of the fuzzing build.

#include <expected>
#include <map>
#include <string>

#include "error.hpp"
#include "records/import_records.hpp"

namespace vantrel {

class Connection;

// Column name to role, as the owner confirmed it.
using ColumnMapping = std::map<std::string, std::string>;

namespace import {

// Turns the rows of a stored import into transactions and customers, marks it normalised and
// remembers the mapping for its column set, on a connection whose lock the caller holds.
Result<ImportResult> normalize_import_rows(const std::string& import_id,
                                          const ColumnMapping& mapping, Connection& conn);

}  // namespace import
}  // namespace vantrel
