#pragma once
// What the business-record bodies share: new record ids, and the list query whose three failure
// points (prepare, start, step or map) each carry their own text.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "database/connection.hpp"
#include "records/row_mapping.hpp"

namespace vantrel {

// A random version-4 UUID in hyphenated lower-case text (36 characters), from the system's
// cryptographically secure random source.
std::string new_record_id();

// "{context}: {database text}", the form of the bodies that put a phrase before the cause.
inline std::string with_context(std::string_view context, const DbError& e) {
    return fmt::format("{}: {}", context, e.text());
}

// Runs a SELECT whose columns are R's fields in declaration order and maps every row. A failed
// prepare is "Failed to prepare statement: {}", a failed bind (the query cannot be started) is
// "{start_context}: {}", a failed step or a row that does not convert is "Failed to collect
// results: {}"; the first bad row abandons the whole list.
template <ipc::Record R, class... Args>
std::expected<std::vector<R>, std::string> list_records(const Connection& conn, std::string_view sql,
                                                        std::string_view start_context, const Args&... args) {
    auto st = conn.prepare(sql);
    if (!st) return std::unexpected(prepare_error(st.error()));
    if (auto bound = st->bind(args...); !bound) return std::unexpected(with_context(start_context, bound.error()));
    auto rows = st->collect(record_from_row<R>);
    if (!rows) return std::unexpected(collect_error(rows.error()));
    return std::move(*rows);
}

}  // namespace vantrel
