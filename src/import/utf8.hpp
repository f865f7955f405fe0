#pragma once
// UTF-8 validation for text that comes from files, and the encoding of one code point.

#include <cstddef>
#include <string>
#include <string_view>

namespace vantrel::import {

// The length of the longest valid UTF-8 prefix of `text`; equal to its size when all of it is
// valid. Overlong forms, surrogates and code points above U+10FFFF are invalid.
std::size_t utf8_valid_up_to(std::string_view text);

inline bool is_valid_utf8(std::string_view text) { return utf8_valid_up_to(text) == text.size(); }

// Appends `cp` (at most U+10FFFF) in UTF-8.
void append_utf8(std::string& out, char32_t cp);

}  // namespace vantrel::import
