#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace vantrel {

// Finds `.env` in `start` or the nearest parent that holds one as a regular
// file. A folder named `.env` is passed over; any failure other than absence
// ends the search without a file.
std::optional<std::filesystem::path> find_env_file(const std::filesystem::path& start);

// The variables the application itself reads from its environment: the
// accounting services' client settings. Nothing else may come from a file in
// the working folder, since names like GTK_MODULES or LD_PRELOAD would load
// foreign code into the process and its web processes.
bool is_app_variable(std::string_view name);

// Loads dotenv assignments into the process environment, setting only the
// names `wanted` accepts (every line is still parsed). Variables already set
// (with valid UTF-8 values) win, so does the first occurrence of a name; the
// first line that does not parse ends the loading. Every outcome is silent: a
// missing or broken file is simply not used.
void load_env_file(const std::filesystem::path& start,
                   const std::function<bool(std::string_view)>& wanted = is_app_variable);

}  // namespace vantrel
