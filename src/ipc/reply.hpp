#pragma once
// Compact JSON text writer for command replies and event payloads.
//
// The page parses these texts byte for byte, so the value forms are fixed here
// once: shortest round-trip floats with a positional form between 1e-5 and
// 1e16 and an always-signed exponent outside it, `null` for non-finite values,
// and the shortest RFC 8259 string escapes.

#include <cstdint>
#include <string>
#include <string_view>

#include "json_string.hpp"

namespace vantrel::ipc {

// Every reply starts from a buffer of this size; short replies never reallocate.
inline constexpr std::size_t reply_reserve_bytes = 128;

// Appends a 64-bit float in the reply form (1500.0, 0.00001, 1e-6, 1e+16, null).
void append_json_double(std::string& out, double value);

void append_json_int(std::string& out, std::int64_t value);
void append_json_uint(std::string& out, std::uint64_t value);

// The float form on its own, e.g. for the "floating point `{}`" texts.
std::string format_json_double(double value);

// A fragment of JSON text written elsewhere, copied into a reply unchanged.
struct RawJson {
    std::string text;
};

// A list of R already written as JSON text (straight from the rows that hold it), answered as it
// stands. The element type stays part of the value's type, so a reply still says what it holds.
template <class R>
struct JsonList {
    std::string text;
};

}  // namespace vantrel::ipc
