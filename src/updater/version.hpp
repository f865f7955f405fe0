#pragma once
// Semantic versions (MAJOR.MINOR.PATCH[-pre][+build]) as the update feed
// writes them, compared by semver precedence.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::updater {

struct Version {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> pre;  // dot-separated pre-release identifiers
    std::string build;             // ignored for precedence
};

// A leading "v" is tolerated, since release tags are often written that way.
std::expected<Version, std::string> parse_version(std::string_view text);

// <0, 0 or >0 by semver precedence (build metadata ignored).
int compare_versions(const Version& a, const Version& b);

}  // namespace vantrel::updater
