#pragma once
// Values fixed when the application is built (CMake cache settings).

#include <optional>
#include <string>
#include <filesystem>

namespace vantrel::local_model {

// Where `install_ollama` downloads the runtime archive from.
std::string runtime_download_url();
// The SHA-256 (64 hex digits, lower case) the archive must have; empty when the build pins none.
std::string runtime_sha256();
// The source folder of a development build, searched for a shipped runtime after the resource
// folder; release builds have none.
std::optional<std::filesystem::path> build_time_runtime_dir();

}  // namespace vantrel::local_model
