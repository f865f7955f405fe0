#pragma once
// Spreadsheet cells as text: every imported cell is turned into text once, here.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace vantrel::import {

enum class CellError { Div0, NA, Name, Null, Num, Ref, Value, GettingData };

// A number shown with a date or time format: days since the workbook's date origin.
struct DateSerial {
    double days = 0.0;
};

// Text and ISO 8601 date or duration text are both kept as stored, so one alternative holds both.
using CellValue = std::variant<std::monostate, std::int64_t, double, std::string_view, bool, DateSerial, CellError>;

std::string cell_to_text(const CellValue& value);

// The shortest decimal text that reads back as `value`, never in exponent form; an integral
// value within the 64-bit range is written as that integer (3.0 gives "3").
std::string number_text(double value);

// Whether `text`, read as a number, is already its own `number_text`: plain decimal notation with
// at most 15 significant digits (every such decimal survives the trip through a double), no
// leading zeros, no trailing fractional zeros, no "-0". A sheet's numbers are mostly like this,
// so the reader can keep their text as it stands.
bool is_number_text(std::string_view text);

// The error kind of an error cell's stored text ("#DIV/0!" and so on), if it is one we know.
std::optional<CellError> cell_error_from_code(std::string_view code);

}  // namespace vantrel::import
