#include "knowledge_pack/store.hpp"

#include <fmt/format.h>

#include <fstream>
#include <system_error>

#include "utf8.hpp"
#include "services/crypto.hpp"
#include "services/keychain_key.hpp"

namespace vantrel {
namespace {

// Far above any catalogue or pack the program writes; a bigger file is not ours.
constexpr std::uintmax_t kMaxMetadataBytes = 1 << 20;
constexpr std::uintmax_t kMaxPackFileBytes = 8 << 20;

bool entry_exists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec)) && !ec;
}

std::expected<std::string, std::string> read_bounded(const std::filesystem::path& path, std::uintmax_t limit) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::unexpected(std::error_code(errno, std::generic_category()).message());
    std::string text;
    char buffer[8192];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (text.size() > limit) return std::unexpected(fmt::format("file is larger than {} bytes", limit));
    }
    if (in.bad()) return std::unexpected(std::string("read error"));
    return text;
}

std::string invalid_utf8_text(std::string_view text) {
    const std::size_t valid = utf8_valid_up_to(text);
    return fmt::format("invalid utf-8 sequence from index {}", valid);
}

// One path segment: not empty, no separator, no NUL, and never a step up or in place.
bool plain_segment(std::string_view s) {
    return !s.empty() && s.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos &&
           s.find("..") == std::string_view::npos && s != ".";
}

std::string trim(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n\f\v";
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(kBlanks);
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace

#ifndef VANTREL_KNOWLEDGE_PACKS_HOME
#define VANTREL_KNOWLEDGE_PACKS_HOME "/usr/share/vantrel"
#endif

KnowledgePackPlaces default_knowledge_pack_places() {
    return {std::filesystem::path(VANTREL_KNOWLEDGE_PACKS_HOME),
            []() -> std::expected<std::filesystem::path, std::string> {
                std::error_code ec;
                auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
                if (ec) return std::unexpected(ec.message());
                return exe;
            }};
}

void await_seeding(const KnowledgePackPlaces& places) {
    if (places.seeding.valid()) places.seeding.wait();
}

std::expected<std::filesystem::path, std::string> locate_knowledge_packs_dir(const KnowledgePackPlaces& places) {
    const auto built_in = places.build_time_dir / kKnowledgePacksFolder;
    if (entry_exists(built_in)) return built_in;
    auto exe = places.executable_path ? places.executable_path()
                                      : std::expected<std::filesystem::path, std::string>(std::unexpected("unknown"));
    if (!exe) return std::unexpected(fmt::format("Failed to get exe path: {}", exe.error()));
    if (!exe->has_parent_path()) return std::unexpected(std::string("Failed to get exe parent dir"));
    const auto beside = exe->parent_path() / kKnowledgePacksFolder;
    if (entry_exists(beside)) return beside;
    return std::unexpected(fmt::format("Knowledge packs directory not found. Checked: {} and {}", built_in.string(),
                                       beside.string()));
}

std::expected<void, std::string> check_worker_id(std::string_view worker_id) {
    if (!plain_segment(worker_id)) return std::unexpected(fmt::format("Invalid worker id: {}", worker_id));
    return {};
}

std::expected<void, std::string> check_pack_name(std::string_view pack_name) {
    std::string_view rest = pack_name;
    if (rest.starts_with(kBenchmarksPrefix)) rest.remove_prefix(kBenchmarksPrefix.size());
    if (!plain_segment(rest)) return std::unexpected(fmt::format("Invalid pack name: {}", pack_name));
    return {};
}

std::expected<PackMetadata, std::string> get_pack_metadata(std::string_view worker_id,
                                                           const KnowledgePackPlaces& places) {
    if (auto ok = check_worker_id(worker_id); !ok) return std::unexpected(ok.error());
    await_seeding(places);
    auto dir = locate_knowledge_packs_dir(places);
    if (!dir) return std::unexpected(dir.error());
    const auto path = *dir / std::string(worker_id) / kPackMetadataFile;
    if (!entry_exists(path)) return std::unexpected(fmt::format("Metadata not found for worker: {}", worker_id));
    auto text = read_bounded(path, kMaxMetadataBytes);
    if (!text) return std::unexpected(fmt::format("Failed to read metadata: {}", text.error()));
    if (!is_valid_utf8(*text))
        return std::unexpected(fmt::format("Failed to read metadata: {}", invalid_utf8_text(*text)));
    auto parsed = ipc::Args::parse(*text);
    if (!parsed) return std::unexpected(fmt::format("Failed to parse metadata: {}", parsed.error()));
    PackMetadata metadata;
    if (auto decoded = ipc::decode_json(parsed->root(), metadata); !decoded)
        return std::unexpected(fmt::format("Failed to parse metadata: {}", decoded.error()));
    return metadata;
}

std::expected<KnowledgePack, std::string> load_knowledge_pack(std::string_view worker_id, std::string_view pack_name,
                                                              CredentialStore& credentials,
                                                              const KnowledgePackPlaces& places) {
    if (auto ok = check_worker_id(worker_id); !ok) return std::unexpected(ok.error());
    if (auto ok = check_pack_name(pack_name); !ok) return std::unexpected(ok.error());
    await_seeding(places);
    auto dir = locate_knowledge_packs_dir(places);
    if (!dir) return std::unexpected(dir.error());
    const auto path = *dir / std::string(worker_id) / (std::string(pack_name) + std::string(kPackFileEnding));
    // Checked before the key: a missing pack never reaches the credential store.
    if (!entry_exists(path)) return std::unexpected(fmt::format("Knowledge pack not found: {}/{}", worker_id, pack_name));
    auto text = read_bounded(path, kMaxPackFileBytes);
    if (!text) return std::unexpected(fmt::format("Failed to read pack file: {}", text.error()));
    if (!is_valid_utf8(*text))
        return std::unexpected(fmt::format("Failed to read pack file: {}", invalid_utf8_text(*text)));
    auto key = derive_worker_key(worker_id, credentials);
    if (!key) return std::unexpected(key.error());
    auto content = decrypt_pack(*text, *key);
    if (!content) return std::unexpected(content.error());
    return KnowledgePack{std::string(worker_id), std::string(pack_name), std::move(*content)};
}

std::expected<std::string, std::string> derive_worker_key(std::string_view worker_id, CredentialStore& credentials) {
    auto secret = keychain_key(credentials, kWorkerKeysService, kUserMasterSecret, 32, WhenMissing::Make);
    if (!secret) {
        const auto& e = secret.error();
        switch (e.step) {
            case KeychainKeyStep::Open: return std::unexpected(fmt::format("Keychain entry error: {}", e.detail));
            case KeychainKeyStep::Decode:
                return std::unexpected(fmt::format("Failed to decode master secret: {}", e.detail));
            case KeychainKeyStep::Make:
            case KeychainKeyStep::Store:
                return std::unexpected(fmt::format("Failed to store master secret in keychain: {}", e.detail));
            case KeychainKeyStep::Read:
                break;
        }
        return std::unexpected(fmt::format("Failed to read master secret from keychain: {}", e.detail));
    }
    auto digest = crypto::sha256(*secret + std::string(worker_id));
    return std::string(reinterpret_cast<const char*>(digest.data()), digest.size());
}

std::expected<std::string, std::string> decrypt_pack(std::string_view file_text, std::string_view key) {
    auto data = crypto::base64_decode(trim(file_text));
    if (!data) return std::unexpected(fmt::format("Base64 decode failed: {}", data.error()));
    if (data->size() <= crypto::kNonceSize) return std::unexpected(std::string("Encrypted data too short"));
    if (key.size() != crypto::kKeySize)
        return std::unexpected(fmt::format("Failed to create cipher: {}", crypto::kBadKeyLength));
    auto plain = crypto::open_aes256gcm(key, *data);
    if (!plain) return std::unexpected(fmt::format("Decryption failed: {}", plain.error()));
    if (!is_valid_utf8(*plain))
        return std::unexpected(fmt::format("Invalid UTF-8 after decryption: {}", invalid_utf8_text(*plain)));
    return std::move(*plain);
}

std::expected<std::string, std::string> KnowledgePackStore::load(std::string_view worker_id,
                                                                 std::string_view pack_name) {
    auto pack = load_knowledge_pack(worker_id, pack_name, credentials_, places_);
    if (!pack) return std::unexpected(pack.error());
    return std::move(pack->content);
}

// A name that could leave the packs' folder is refused input; the rest are the packs' files.
Result<PackMetadata> get_pack_metadata_command(std::string worker_id, KnowledgePackPlaces& places) {
    if (auto ok = check_worker_id(worker_id); !ok) return fail(ErrorKind::refused, std::move(ok.error()));
    return with_kind(ErrorKind::storage, get_pack_metadata(worker_id, places));
}

Result<std::string> load_knowledge_pack_command(std::string worker_id, std::string pack_name,
                                                CredentialStore& credentials, KnowledgePackPlaces& places) {
    if (auto ok = check_worker_id(worker_id); !ok) return fail(ErrorKind::refused, std::move(ok.error()));
    if (auto ok = check_pack_name(pack_name); !ok) return fail(ErrorKind::refused, std::move(ok.error()));
    auto pack = load_knowledge_pack(worker_id, pack_name, credentials, places);
    if (!pack) return fail(ErrorKind::storage, std::move(pack.error()));
    return std::move(pack->content);
}

}  // namespace vantrel
