#include "updater/manifest.hpp"

#include <nlohmann/json.hpp>

#include "ipc/reply.hpp"
#include "updater/version.hpp"
#include "web_url.hpp"

namespace vantrel::updater {
namespace {

using nlohmann::json;

std::optional<std::string> optional_text(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// The last path segment of a URL, percent-decoded; empty when it has none.
std::string url_file_name(std::string_view url) {
    url = url.substr(0, url.find_first_of("?#"));
    const auto scheme = url.find("://");
    if (scheme != std::string_view::npos) url.remove_prefix(scheme + 3);
    const auto slash = url.rfind('/');
    if (slash == std::string_view::npos) return {};
    return percent_decode(url.substr(slash + 1), IllFormedUtf8::keep);
}

// The `file:` field of a trusted comment ("timestamp:...\tfile:NAME").
std::optional<std::string_view> signed_file_name(std::string_view comment) {
    while (!comment.empty()) {
        const auto tab = comment.find('\t');
        const std::string_view field = comment.substr(0, tab);
        if (field.starts_with("file:")) return field.substr(5);
        if (tab == std::string_view::npos) break;
        comment.remove_prefix(tab + 1);
    }
    return std::nullopt;
}

// Whether `version` stands in `name` as a whole: "app_0.2.0_amd64" carries
// 0.2.0, "app_10.2.0" and "app_0.2.01" do not.
bool carries_version(std::string_view name, std::string_view version) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    for (auto at = name.find(version); at != std::string_view::npos; at = name.find(version, at + 1)) {
        const std::size_t end = at + version.size();
        const bool clean_start = at == 0 || (!digit(name[at - 1]) && name[at - 1] != '.');
        const bool clean_end = end == name.size() || (!digit(name[end]) && !(name[end] == '.' && end + 1 < name.size() &&
                                                                             digit(name[end + 1])));
        if (clean_start && clean_end) return true;
    }
    return false;
}

}  // namespace

std::string_view platform_target() {
#if defined(__x86_64__)
    return "linux-x86_64";
#elif defined(__aarch64__)
    return "linux-aarch64";
#elif defined(__i386__)
    return "linux-i686";
#else
    return "linux-unknown";
#endif
}

std::expected<ReleaseManifest, std::string> parse_manifest(std::string_view json_text, std::string_view target) {
    const json doc = json::parse(json_text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return std::unexpected(std::string("Invalid release manifest: not a JSON object"));
    ReleaseManifest m;
    const auto version = optional_text(doc, "version");
    if (!version) return std::unexpected(std::string("Invalid release manifest: missing field `version`"));
    if (auto parsed = parse_version(*version); !parsed) return std::unexpected(parsed.error());
    m.version = *version;
    m.notes = optional_text(doc, "notes");
    m.pub_date = optional_text(doc, "pub_date");

    const json* entry = &doc;
    if (const auto platforms = doc.find("platforms"); platforms != doc.end()) {
        if (!platforms->is_object()) return std::unexpected(std::string("Invalid release manifest: `platforms` is not an object"));
        const auto it = platforms->find(std::string(target));
        if (it == platforms->end() || !it->is_object())
            return std::unexpected("The platform `" + std::string(target) + "` was not found in the release manifest");
        entry = &*it;
    }
    const auto url = optional_text(*entry, "url");
    const auto signature = optional_text(*entry, "signature");
    if (!url) return std::unexpected(std::string("Invalid release manifest: missing field `url`"));
    if (!signature) return std::unexpected(std::string("Invalid release manifest: missing field `signature`"));
    m.url = *url;
    m.signature = *signature;
    m.raw_json = doc.dump();
    return m;
}

std::expected<bool, std::string> is_newer(const ReleaseManifest& manifest, std::string_view current) {
    auto remote = parse_version(manifest.version);
    if (!remote) return std::unexpected(remote.error());
    auto mine = parse_version(current);
    if (!mine) return std::unexpected(mine.error());
    return compare_versions(*remote, *mine) > 0;
}

std::expected<void, std::string> check_signed_offer(const ReleaseManifest& manifest,
                                                    std::string_view trusted_comment, std::string_view current) {
    const std::string offered = url_file_name(manifest.url);
    const auto named = signed_file_name(trusted_comment);
    if (!named || offered.empty() || *named != offered)
        return std::unexpected("The update package " + offered + " is not the file its signature names");
    std::string_view version = manifest.version;
    if (version.starts_with('v')) version.remove_prefix(1);
    if (!carries_version(*named, version))
        return std::unexpected("The signed update package " + std::string(*named) + " is not version " +
                               manifest.version);
    auto newer = is_newer(manifest, current);
    if (!newer) return std::unexpected(newer.error());
    if (!*newer)
        return std::unexpected("The update version " + manifest.version + " is not newer than the running version " +
                               std::string(current));
    return {};
}

std::string update_json(std::uint32_t rid, std::string_view current, const ReleaseManifest& manifest) {
    return ipc::write_reply(OfferedUpdate{rid, std::string(current), manifest.version, manifest.pub_date,
                                          manifest.notes, ipc::RawJson{manifest.raw_json}});
}

}  // namespace vantrel::updater
