#include "app_setup.hpp"

#include <sys/stat.h>

#include <cstdlib>
#include <system_error>

#include "app_config.hpp"

namespace vantrel {

std::expected<std::filesystem::path, std::string> app_data_dir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return std::filesystem::path(xdg) / config::kIdentifier;
    const char* home = std::getenv("HOME");
    if (!home || *home != '/') return std::unexpected(std::string("unknown path"));
    return std::filesystem::path(home) / ".local" / "share" / config::kIdentifier;
}

std::expected<std::filesystem::path, std::string> setup_backend() {
    auto dir = app_data_dir();
    if (!dir) return std::unexpected("Failed to get app data directory: " + dir.error());
    std::error_code ec;
    const bool created = std::filesystem::create_directories(*dir, ec);
    if (ec) return std::unexpected("Failed to create app data directory: " + ec.message());
    // The folder holds the database with sign-in and accounting tokens.
    if (created) ::chmod(dir->c_str(), 0700);
    return *dir;
}

}  // namespace vantrel
