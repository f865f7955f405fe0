#include "knowledge_pack/seed.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

#include "ai/persona.hpp"
#include "ipc/reply.hpp"
#include "services/crypto.hpp"
#include "knowledge_pack/store.hpp"
#include "records/timestamp.hpp"

namespace vantrel {
namespace {

// Written beside the target and renamed over it, so that a reader (or a second instance seeding
// at the same time) never sees half a file.
std::expected<void, std::string> replace_file(const std::filesystem::path& path, std::string_view text) {
    auto temp = path;
    temp += fmt::format(".{}.tmp", ::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return std::unexpected(std::error_code(errno, std::generic_category()).message());
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        if (!out) {
            const std::string cause = std::error_code(errno, std::generic_category()).message();
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            return std::unexpected(cause);
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return std::unexpected(ec.message());
    }
    return {};
}

// Two-space indentation, one key per line, keys in the record's order.
std::string pretty_metadata(const PackMetadata& metadata) {
    std::string out = "{\n  \"worker_id\": ";
    append_json_string(out, metadata.worker_id);
    out += ",\n  \"version\": ";
    append_json_string(out, metadata.version);
    out += ",\n  \"last_updated\": ";
    append_json_string(out, metadata.last_updated);
    out += ",\n  \"packs\": ";
    if (metadata.packs.empty()) {
        out += "[]";
    } else {
        out += "[";
        for (std::size_t i = 0; i < metadata.packs.size(); ++i) {
            const auto& pack = metadata.packs[i];
            out += i == 0 ? "\n    {\n      \"name\": " : ",\n    {\n      \"name\": ";
            append_json_string(out, pack.name);
            out += ",\n      \"tokens_estimate\": " + std::to_string(pack.tokens_estimate);
            out += ",\n      \"checksum\": ";
            append_json_string(out, pack.checksum);
            out += "\n    }";
        }
        out += "\n  ]";
    }
    out += "\n}";
    return out;
}

}  // namespace

std::uint32_t tokens_estimate(std::size_t size) { return static_cast<std::uint32_t>((size + 3) / 4); }

std::expected<void, std::string> seed_knowledge_packs(const std::filesystem::path& build_time_dir,
                                                      CredentialStore& credentials,
                                                      std::span<const BuiltinPack> packs) {
    const auto target = build_time_dir / kKnowledgePacksFolder / kKavelWorkerId;
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(target / kPackMetadataFile, ec))) return {};
    std::filesystem::create_directories(target, ec);
    if (ec) return std::unexpected(fmt::format("Failed to create knowledge_packs dir: {}", ec.message()));

    auto key = derive_worker_key(kKavelWorkerId, credentials);
    if (!key) return std::unexpected(key.error());

    PackMetadata metadata{std::string(kKavelWorkerId), "1.0.0", {}, {}};
    for (const auto& pack : packs) {
        if (key->size() != crypto::kKeySize)
            return std::unexpected(fmt::format("Failed to create cipher: {}", crypto::kBadKeyLength));
        // A fresh nonce for every pack and every seeding: GCM must never see one twice under a key.
        auto nonce = crypto::random_bytes(crypto::kNonceSize);
        if (!nonce) return std::unexpected(fmt::format("Encryption failed: {}", nonce.error()));
        auto sealed = crypto::seal_aes256gcm(*key, *nonce, pack.text);
        if (!sealed) return std::unexpected(fmt::format("Encryption failed: {}", sealed.error()));
        const std::string file = std::string(pack.name) + std::string(kPackFileEnding);
        if (auto written = replace_file(target / file, crypto::base64_encode(*sealed)); !written)
            return std::unexpected(fmt::format("Failed to write {}: {}", file, written.error()));
        metadata.packs.push_back(PackInfo{std::string(pack.name), tokens_estimate(pack.text.size()),
                                          crypto::sha256_hex(pack.text)});
    }
    metadata.last_updated = utc_now_rfc3339();
    if (auto written = replace_file(target / kPackMetadataFile, pretty_metadata(metadata)); !written)
        return std::unexpected(fmt::format("Failed to write metadata.json: {}", written.error()));
    return {};
}

}  // namespace vantrel
