#pragma once

#include <filesystem>
#include <optional>

namespace vantrel {

// Finds `.env` in `start` or the nearest parent that holds one as a regular
// file. A folder named `.env` is passed over; any failure other than absence
// ends the search without a file.
std::optional<std::filesystem::path> find_env_file(const std::filesystem::path& start);

// Loads dotenv assignments into the process environment. Variables already
// set (with valid UTF-8 values) win, so does the first occurrence of a name;
// the first line that does not parse ends the loading. Every outcome is
// silent: a missing or broken file is simply not used.
void load_env_file(const std::filesystem::path& start);

}  // namespace vantrel
