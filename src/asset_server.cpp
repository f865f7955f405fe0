#include "asset_server.hpp"

#include <brotli/decode.h>

#include <future>
#include <memory>
#include <mutex>
#include <regex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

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

namespace {

std::optional<ServedAsset> decompress(const EmbeddedAsset& asset) {
    const std::string_view blob = embedded_blob();
    ServedAsset served{std::string(asset.path), std::string(asset.mime), std::string(asset.size, '\0'), {}};
    std::size_t out_size = asset.size;
    const auto result = BrotliDecoderDecompress(asset.compressed_size,
                                                reinterpret_cast<const uint8_t*>(blob.data() + asset.offset),
                                                &out_size, reinterpret_cast<uint8_t*>(served.body.data()));
    if (result != BROTLI_DECODER_RESULT_SUCCESS || out_size != asset.size) return std::nullopt;
    if (served.mime == "text/html")
        served.content_security_policy = policy_with_script_hashes(config::content_security_policy(), script_hashes());
    return served;
}

// The assets decompressed ahead of their first request, by their table entry.
std::mutex ahead_mutex;
std::unordered_map<const EmbeddedAsset*, std::shared_ptr<const ServedAsset>> ahead;

std::shared_ptr<const ServedAsset> decompressed_ahead(const EmbeddedAsset* asset) {
    std::lock_guard lock(ahead_mutex);
    const auto it = ahead.find(asset);
    return it == ahead.end() ? nullptr : it->second;
}

void decompress_document_and_named() {
    const auto table = embedded_assets();
    const auto* document = find_asset("/", table);
    if (!document) return;
    auto page = decompress(*document);
    if (!page) return;
    std::vector<const EmbeddedAsset*> wanted{document};
    // An address with no asset of its own finds the document again: nothing more to do for it.
    for (const auto& name : named_by_document(page->body))
        if (const auto* asset = find_asset(name, table); asset != document) wanted.push_back(asset);
    for (const auto* asset : wanted) {
        auto served = asset == document ? std::move(page) : decompress(*asset);
        if (!served) continue;
        std::lock_guard lock(ahead_mutex);
        ahead.try_emplace(asset, std::make_shared<const ServedAsset>(std::move(*served)));
    }
}

}  // namespace

std::vector<std::string> named_by_document(std::string_view html) {
    static const std::regex reference(R"re(<(?:script|link)\b[^>]*?\b(?:src|href)="(/[^"?#]+)[^"]*")re");
    std::vector<std::string> names;
    for (std::regex_iterator<std::string_view::const_iterator> it(html.begin(), html.end(), reference), end; it != end; ++it)
        names.push_back((*it)[1].str());
    return names;
}

std::shared_future<void> decompress_first_load_ahead() {
    std::promise<void> done;
    auto finished = done.get_future().share();
    std::thread([done = std::move(done)]() mutable {
        decompress_document_and_named();
        done.set_value();
    }).detach();
    return finished;
}

std::optional<ServedAsset> serve_asset(std::string_view request_path) {
    const auto* asset = find_asset(request_path, embedded_assets());
    if (!asset) return std::nullopt;
    if (auto served = decompressed_ahead(asset)) return *served;
    return decompress(*asset);
}

}  // namespace vantrel::assets
