#include "asset_server.hpp"

#include <brotli/decode.h>

#include "app_config.hpp"
#include "web_url.hpp"

namespace vantrel::assets {
namespace {

const EmbeddedAsset* lookup(std::string_view key, std::span<const EmbeddedAsset> table) {
    for (const auto& asset : table)
        if (asset.path.size() == key.size() + 1 && asset.path.substr(1) == key) return &asset;
    return nullptr;
}

}  // namespace

std::string normalize_request_path(std::string_view request_path) {
    std::string_view path = request_path;
    if (path.ends_with('/')) path.remove_suffix(1);
    std::string decoded = percent_decode(path, IllFormedUtf8::replace);
    if (decoded.empty()) return "index.html";
    if (decoded.front() == '/') decoded.erase(0, 1);
    return decoded;
}

const EmbeddedAsset* find_asset(std::string_view request_path, std::span<const EmbeddedAsset> table) {
    const std::string key = normalize_request_path(request_path);
    if (const auto* found = lookup(key, table)) return found;
    if (const auto* found = lookup(key + ".html", table)) return found;
    if (const auto* found = lookup(key + "/index.html", table)) return found;
    return lookup("index.html", table);
}

std::string policy_with_script_hashes(std::string_view policy, std::span<const std::string_view> hashes) {
    std::string out;
    std::size_t pos = 0;
    while (pos <= policy.size()) {
        std::size_t end = policy.find(';', pos);
        if (end == std::string_view::npos) end = policy.size();
        std::string_view directive = policy.substr(pos, end - pos);
        while (directive.starts_with(' ')) directive.remove_prefix(1);
        while (directive.ends_with(' ')) directive.remove_suffix(1);
        if (!directive.empty()) {
            if (!out.empty()) out += "; ";
            out += directive;
            if (directive == "script-src" || directive.starts_with("script-src "))
                for (const auto& hash : hashes) {
                    out += ' ';
                    out += hash;
                }
        }
        pos = end + 1;
    }
    return out;
}

std::optional<ServedAsset> serve_asset(std::string_view request_path) {
    const auto* asset = find_asset(request_path, embedded_assets());
    if (!asset) return std::nullopt;
    const std::string_view blob = embedded_blob();
    ServedAsset served{std::string(asset->path), std::string(asset->mime), std::string(asset->size, '\0'), {}};
    std::size_t out_size = asset->size;
    const auto result = BrotliDecoderDecompress(asset->compressed_size,
                                                reinterpret_cast<const uint8_t*>(blob.data() + asset->offset),
                                                &out_size, reinterpret_cast<uint8_t*>(served.body.data()));
    if (result != BROTLI_DECODER_RESULT_SUCCESS || out_size != asset->size) return std::nullopt;
    if (served.mime == "text/html")
        served.content_security_policy = policy_with_script_hashes(config::content_security_policy(), script_hashes());
    return served;
}

}  // namespace vantrel::assets
