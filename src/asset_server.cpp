#include "asset_server.hpp"

#include <brotli/decode.h>

#include "app_config.hpp"
#include "hex.hpp"

namespace vantrel::assets {
namespace {

// Replaces every invalid UTF-8 sequence with U+FFFD (one per maximal invalid prefix).
std::string sanitize_utf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t len = c < 0x80 ? 1 : (c >= 0xc2 && c <= 0xdf) ? 2 : (c >= 0xe0 && c <= 0xef) ? 3
                        : (c >= 0xf0 && c <= 0xf4) ? 4 : 0;
        bool ok = len > 0 && i + len <= s.size();
        std::size_t valid = 1;
        for (std::size_t k = 1; ok && k < len; ++k) {
            const auto ck = static_cast<unsigned char>(s[i + k]);
            unsigned char lo = 0x80, hi = 0xbf;
            if (k == 1) {
                if (c == 0xe0) lo = 0xa0;
                if (c == 0xed) hi = 0x9f;
                if (c == 0xf0) lo = 0x90;
                if (c == 0xf4) hi = 0x8f;
            }
            if (ck < lo || ck > hi) ok = false;
            else valid = k + 1;
        }
        if (ok) {
            out.append(s.substr(i, len));
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            i += len == 0 ? 1 : valid;
        }
    }
    return out;
}

std::string percent_decode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            const int hi = hex_value(s[i + 1]), lo = hex_value(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return sanitize_utf8(out);
}

const EmbeddedAsset* lookup(std::string_view key, std::span<const EmbeddedAsset> table) {
    for (const auto& asset : table)
        if (asset.path.size() == key.size() + 1 && asset.path.substr(1) == key) return &asset;
    return nullptr;
}

}  // namespace

std::string normalize_request_path(std::string_view request_path) {
    std::string_view path = request_path;
    if (path.ends_with('/')) path.remove_suffix(1);
    std::string decoded = percent_decode(path);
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
