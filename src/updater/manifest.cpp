#include "updater/manifest.hpp"

#include <nlohmann/json.hpp>

#include "ipc/reply.hpp"
#include "updater/version.hpp"

namespace vantrel::updater {
namespace {

using nlohmann::json;

std::optional<std::string> optional_text(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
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

std::string update_json(std::uint32_t rid, std::string_view current, const ReleaseManifest& manifest) {
    std::string out = "{\"rid\":";
    ipc::append_json_uint(out, rid);
    out += ",\"currentVersion\":";
    ipc::append_json_string(out, current);
    out += ",\"version\":";
    ipc::append_json_string(out, manifest.version);
    out += ",\"date\":";
    if (manifest.pub_date) ipc::append_json_string(out, *manifest.pub_date);
    else out += "null";
    out += ",\"body\":";
    if (manifest.notes) ipc::append_json_string(out, *manifest.notes);
    else out += "null";
    out += ",\"rawJson\":";
    out += manifest.raw_json;
    out += '}';
    return out;
}

}  // namespace vantrel::updater
