#pragma once
// The refusals taken from what the file shows: a double-entry journal, a price for each unit that
// holds no line's money, money written with a decimal comma, and a run that would import none of
// the rows. Each says why and what to export instead.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "import/cell_values.hpp"
#include "import/file_shape.hpp"
#include "records/import_records.hpp"

namespace vantrel::import {

// A double-entry journal, told by its first rows, is refused whatever the mapping: every sale and
// bill stands in it twice, and no mapping keeps only one of the two.
std::optional<std::string> journal_refusal(const Connection& conn, const StoredImport& stored);

// A price for each unit beside a quantity of more than one on some line holds no line's money,
// and the file gives nothing to tell each line's money from (freight once a document, tax not
// in it): refused, saying so, rather than summing prices as money.
std::optional<std::string> unit_price_refusal(const Connection& conn, const StoredImport& stored,
                                              const RoleColumns& roles);

// Money written with a decimal comma is refused whichever column is mapped as the amount: read
// with a decimal point it would be a hundred times too large, or some other column's figures.
std::optional<std::string> decimal_comma_refusal(const std::vector<std::string>& columns,
                                                 const std::optional<DecimalCommaEvidence::Column>& commas);

// A run that would import none of the rows for want of dates or amounts is a wrong mapping, not a
// file to take nothing from: it is refused, with what the mapped columns hold, so the owner can
// map again. Rows left out because their payments did not happen are no fault of the mapping.
std::optional<std::string> nothing_imported(const ImportResult& result, std::size_t rows,
                                            const std::vector<std::string>& columns, const RoleColumns& roles,
                                            const std::vector<std::string>& decimal_comma_examples);

}  // namespace vantrel::import
