#pragma once
// The analyst's standing instructions, the first part of every system prompt.

#include <string_view>

namespace vantrel {

inline constexpr std::string_view kKavelWorkerId = "kavel";

extern const std::string_view kKavelPersonaPrompt;

}  // namespace vantrel
