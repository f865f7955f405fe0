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

// Whether this build lets the environment point the updater at a test feed
// (VANTREL_UPDATER_ENDPOINT, VANTREL_UPDATER_CA_FILE): set with the trusted
// key when the program is linked, so only test builds do.
bool test_feed_allowed();

// The value of a test-feed variable, or null when unset, empty or when
// `allowed` is false.
const char* test_feed_setting(const char* name, bool allowed = test_feed_allowed());

// The configured endpoint. Test builds point it at a local feed through
// VANTREL_UPDATER_ENDPOINT; packages are verified against the built-in key
// whatever the feed.
std::string release_endpoint();

// No update package is larger than this; a feed that sends more is cut off.
inline constexpr std::uint64_t kMaxPackageBytes = 512ull * 1024 * 1024;
// The manifest is a small JSON document.
inline constexpr std::uint64_t kMaxManifestBytes = 1024 * 1024;

struct FetchProgress {
    // Called once the response headers are in (length when the server gave one).
    std::function<void(std::optional<std::uint64_t> content_length)> started;
    // Called with the size of each received piece.
    std::function<void(std::size_t chunk_length)> chunk;
};

// GET over HTTPS only (redirects included), refusing a body larger than
// `max_bytes`. Test builds may add a CA file for this client alone through
// VANTREL_UPDATER_CA_FILE.
std::expected<std::vector<std::uint8_t>, std::string> https_get(const std::string& url,
                                                                const FetchProgress& progress = {},
                                                                std::uint64_t max_bytes = kMaxManifestBytes);

// Writes `data` next to `target` and renames it over `target`, keeping the
// target's permission bits: readers see the old file or the new one, never a
// mix, and a failure leaves the old file as it was.
std::expected<void, std::string> replace_file_atomically(const std::filesystem::path& target,
                                                         std::span<const std::uint8_t> data);

// The running program's file, resolved once at first use (before any update
// can replace it).
const std::filesystem::path& installed_executable();

}  // namespace vantrel::updater
