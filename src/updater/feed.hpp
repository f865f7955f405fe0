#pragma once
// The update feed: where the release manifest lives, fetching it and the
// package over HTTPS, and putting a verified package in place.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::updater {

inline constexpr std::string_view kReleaseEndpoint =
    "https://github.com/morvelin/vantrel/releases/latest/download/latest.json";

// The configured endpoint. Test runs point it at a local feed through
// VANTREL_UPDATER_ENDPOINT; packages are verified against the built-in key
// whatever the feed.
std::string release_endpoint();

struct FetchProgress {
    // Called once the response headers are in (length when the server gave one).
    std::function<void(std::optional<std::uint64_t> content_length)> started;
    // Called with the size of each received piece.
    std::function<void(std::size_t chunk_length)> chunk;
};

// GET over HTTPS only (redirects included). Test runs may add a CA file for
// this client alone through VANTREL_UPDATER_CA_FILE.
std::expected<std::vector<std::uint8_t>, std::string> https_get(const std::string& url,
                                                                const FetchProgress& progress = {});

// Writes `data` next to `target` and renames it over `target`, keeping the
// target's permission bits: readers see the old file or the new one, never a
// mix, and a failure leaves the old file as it was.
std::expected<void, std::string> replace_file_atomically(const std::filesystem::path& target,
                                                         std::span<const std::uint8_t> data);

// The running program's file, resolved once at first use (before any update
// can replace it).
const std::filesystem::path& installed_executable();

}  // namespace vantrel::updater
