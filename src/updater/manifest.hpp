#pragma once
// The release manifest of the update feed (latest.json):
//   {"version": "0.2.0", "notes": "...", "pub_date": "2025-01-01T00:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://...", "signature": "..."}}}
// A manifest may also give `url` and `signature` at the top level instead of
// per platform.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "ipc/record.hpp"

namespace vantrel::updater {

struct ReleaseManifest {
    std::string version;
    std::optional<std::string> notes;
    std::optional<std::string> pub_date;
    std::string url;        // the package for this platform
    std::string signature;  // base64 of the package's signature file
    std::string raw_json;   // the manifest as received, re-serialised
};

// "linux-x86_64" on this build.
std::string_view platform_target();

std::expected<ReleaseManifest, std::string> parse_manifest(std::string_view json_text, std::string_view target);

// Whether the manifest offers a version newer than `current`.
std::expected<bool, std::string> is_newer(const ReleaseManifest& manifest, std::string_view current);

// Checks the offer against what its signature vouches for. The manifest's
// own fields are not signed, so on their own any signed package (an older
// one too) could be offered under any version. The trusted comment's `file:`
// must name the file the manifest's URL points to, that name must carry the
// manifest's version, and that version must be newer than `current`.
std::expected<void, std::string> check_signed_offer(const ReleaseManifest& manifest,
                                                    std::string_view trusted_comment, std::string_view current);

// The check's answer for the page: the update on offer, held under `rid` until it is installed.
struct OfferedUpdate {
    std::uint32_t rid = 0;
    std::string current_version;
    std::string version;
    std::optional<std::string> date;
    std::optional<std::string> body;
    ipc::RawJson raw_json;  // the manifest as received
};

std::string update_json(std::uint32_t rid, std::string_view current, const ReleaseManifest& manifest);

}  // namespace vantrel::updater

template <>
struct vantrel::ipc::RecordDecl<vantrel::updater::OfferedUpdate> {
    using R = updater::OfferedUpdate;
    static constexpr auto value =
        record<R>("OfferedUpdate", field("rid", &R::rid), field("currentVersion", &R::current_version),
                  field("version", &R::version), field("date", &R::date), field("body", &R::body),
                  field("rawJson", &R::raw_json));
};
