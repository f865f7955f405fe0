#pragma once
// Writing rows straight to a reply: each row of a query whose columns are a record's fields (in
// declaration order, as for record_from_row) becomes that record's JSON object, written from the
// column values into one growing buffer. The text is byte for byte what mapping the rows to
// records and writing those would give, and so are the failures: the first column that does not
// fit its field fails the row, with the row reader's own error, and the list with it.
//
// Text columns are copied once, from SQLite's buffer into the reply; no record is built.

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <type_traits>

#include "database/connection.hpp"
#include "ipc/record.hpp"
#include "records/row_mapping.hpp"

namespace vantrel {

namespace detail {

template <class T>
inline constexpr bool is_text_field = std::is_same_v<T, std::string> || std::is_same_v<T, std::optional<std::string>>;

template <class T>
struct number_field : std::is_arithmetic<T> {};
template <class T>
struct number_field<std::optional<T>> : std::is_arithmetic<T> {};

// Rows reserved for at most, from the size of the first: a large limit on a small table must not
// hold a large buffer.
inline constexpr std::size_t max_reserved_rows = 32768;

// What comes before each field's value: `{"id":` for the first, `,"date":` for the others. Written
// once for the record, not once a row.
template <ipc::Record R>
const std::array<std::string, ipc::field_count<R>>& field_openings() {
    static const auto openings = [] {
        std::array<std::string, ipc::field_count<R>> out;
        ipc::for_each_field<R>([&](std::size_t index, const auto& field) {
            out[index].push_back(index == 0 ? '{' : ',');
            append_json_string(out[index], field.key);
            out[index].push_back(':');
        });
        return out;
    }();
    return openings;
}

}  // namespace detail

// Appends the current row as R's JSON object.
template <ipc::Record R>
DbResult<void> append_row_json(std::string& out, const Row& row) {
    DbResult<void> result;
    const auto& openings = detail::field_openings<R>();
    if constexpr (ipc::field_count<R> == 0) out.push_back('{');
    ipc::for_each_field_until<R>([&](std::size_t index, const auto& field) {
        using T = typename std::remove_cvref_t<decltype(field)>::value_type;
        const int column = static_cast<int>(index);
        out.append(openings[index]);
        if constexpr (detail::is_text_field<T>) {
            auto value = row.value(column);
            if (!value) {
                result = std::unexpected(std::move(value.error()));
            } else if (value->type == StorageClass::Text) {
                append_json_string(out, value->text);
            } else if (ipc::is_optional_v<T> && value->type == StorageClass::Null) {
                out.append("null");
            } else {
                result = std::unexpected(detail::invalid_column_type(value->type, column, row.column_name(column)));
            }
        } else if constexpr (detail::number_field<T>::value) {
            // The column's name is looked up only for the error that names it.
            auto value = row.value(column);
            if (!value) {
                result = std::unexpected(std::move(value.error()));
            } else if (auto number = detail::FromSql<T>::convert(*value, column, {})) {
                ipc::write_json(out, *number);
            } else {
                result = std::unexpected(detail::FromSql<T>::convert(*value, column, row.column_name(column)).error());
            }
        } else {
            Row reader = row;  // the reader keeps its first failure; this one is ours alone
            T value = detail::RowField<T>::read(reader, column);
            if (reader.error()) result = std::unexpected(*reader.error());
            else ipc::write_json(out, value);
        }
        return result.has_value();
    });
    out.push_back('}');
    return result;
}

// Steps through the rows of a bound statement and writes them as a JSON array of R. `expected_rows`
// (0 when unknown) sizes the buffer from the first row, so the text is not copied as it grows.
// The statement is reset at the end, on success and on failure alike.
template <ipc::Record R>
DbResult<ipc::JsonList<R>> collect_json(Statement& st, std::size_t expected_rows = 0) {
    ipc::JsonList<R> list;
    std::string& out = list.text;
    out.reserve(ipc::reply_reserve_bytes);
    out.push_back('[');
    for (std::size_t rows = 0;; ++rows) {
        auto stepped = st.step();
        if (!stepped) {
            st.reset();
            return std::unexpected(std::move(stepped.error()));
        }
        if (!*stepped) break;
        if (rows != 0) out.push_back(',');
        const std::size_t before = out.size();
        if (auto written = append_row_json<R>(out, st.row()); !written) {
            st.reset();
            return std::unexpected(std::move(written.error()));
        }
        if (rows == 0 && expected_rows > 1) {
            // Rows differ in length (descriptions, categories): leave an eighth more.
            const std::size_t row_bytes = out.size() - before + 1;
            const std::size_t reserved_rows = std::min(expected_rows, detail::max_reserved_rows);
            out.reserve(out.size() + row_bytes * reserved_rows + row_bytes * reserved_rows / 8 + 1);
        }
    }
    out.push_back(']');
    st.reset();
    return list;
}

}  // namespace vantrel
