#pragma once
// UTF-8 for text from outside (files, requests, the environment, file names): checking it is
// well formed, and encoding one code point. Overlong forms, surrogates and code points above
// U+10FFFF are never well formed.

#include <cstddef>
#include <string>
#include <string_view>

namespace vantrel {

// The length of the well-formed UTF-8 sequence that starts at `text[at]` (1 for ASCII), or 0
// when the bytes there are not one.
std::size_t utf8_sequence_length(std::string_view text, std::size_t at);

// The length of the longest valid UTF-8 prefix of `text`; equal to its size when all of it is
// valid.
std::size_t utf8_valid_up_to(std::string_view text);

inline bool is_valid_utf8(std::string_view text) { return utf8_valid_up_to(text) == text.size(); }

// How many bytes at `text[at]`, where no well-formed sequence starts, make one ill-formed part:
// the lead byte with the continuation bytes that still fit a sequence it could begin, or 1.
std::size_t utf8_ill_formed_part_length(std::string_view text, std::size_t at);

// Appends `text` with each ill-formed part replaced by U+FFFD: one replacement for each maximal
// part that begins a sequence but is cut short or broken (so "\xE2\x82x" gives one, then "x"),
// and one for every other stray byte, as the Unicode Standard and web browsers do.
void append_utf8_replacing_ill_formed(std::string& out, std::string_view text);

// Appends `cp` (at most U+10FFFF) in UTF-8.
void append_utf8(std::string& out, char32_t cp);

}  // namespace vantrel
