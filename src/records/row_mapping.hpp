#pragma once
// Reading a record from a database row, driven by the record's one declaration: field i is read
// from column i of the row with the typed row reader, so a SELECT lists the record's columns in
// declaration order (select_columns<R>() writes that list). A column that does not fit its field
// (NULL into a required field, text into a number, an integer out of range) fails the row with
// the row reader's own error, which the query helpers report.
//
//   auto customers = conn.query_map("SELECT " + select_columns<Customer>() +
//                                   " FROM customers ORDER BY created_at DESC",
//                                   record_from_row<Customer>);

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "database/connection.hpp"
#include "ipc/record.hpp"

namespace vantrel {

// A stored JSON array of strings; anything else reads as an empty list.
std::vector<std::string> parse_json_string_list(std::string_view text);
// A stored JSON array of arrays of strings; anything else reads as an empty list.
std::vector<std::vector<std::string>> parse_json_string_rows(std::string_view text);

namespace detail {

template <class T>
struct RowField {
    static T read(Row& row, int index) { return row.template get<T>(index); }
};

// Lists are stored as JSON text in one column.
template <>
struct RowField<std::vector<std::string>> {
    static std::vector<std::string> read(Row& row, int index) {
        return parse_json_string_list(row.get<std::string>(index));
    }
};

template <>
struct RowField<std::vector<std::vector<std::string>>> {
    static std::vector<std::vector<std::string>> read(Row& row, int index) {
        return parse_json_string_rows(row.get<std::string>(index));
    }
};

}  // namespace detail

// Maps the current row to R, field by field in declaration order. Conversion failures are left
// on the row (Row::get), where query_map / query_row / query_optional pick up the first one.
template <ipc::Record R>
R record_from_row(Row& row) {
    R record{};
    ipc::for_each_field<R>([&](std::size_t index, const auto& field) {
        using T = typename std::remove_cvref_t<decltype(field)>::value_type;
        field.of(record) = detail::RowField<T>::read(row, static_cast<int>(index));
    });
    return record;
}

// The record's keys, which are its column names, joined by ", " in declaration order.
template <ipc::Record R>
const std::string& select_columns() {
    static const std::string columns = [] {
        std::string out;
        ipc::for_each_field<R>([&](std::size_t index, const auto& field) {
            if (index != 0) out += ", ";
            out += field.key;
        });
        return out;
    }();
    return columns;
}

}  // namespace vantrel
