#pragma once
// The knowledge-pack store: one folder per worker under a `knowledge_packs` folder, a catalogue
// `metadata.json` and one encrypted file per pack ("{name}.md.enc": base64 of nonce, AES-256-GCM
// ciphertext and tag). A worker's key is SHA-256 of the master secret, kept in the credential
// store, followed by the worker id. Nothing here is cached: every load reads the files and the
// credential store again. Only seeding (seed.hpp) writes.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <string_view>
#include <vector>

#include "ai/knowledge.hpp"
#include "ipc/record.hpp"
#include "services/credential_store.hpp"

namespace vantrel {

inline constexpr std::string_view kKnowledgePacksFolder = "knowledge_packs";
inline constexpr std::string_view kPackMetadataFile = "metadata.json";
inline constexpr std::string_view kPackFileEnding = ".md.enc";
// The only subfolder a pack name may name.
inline constexpr std::string_view kBenchmarksPrefix = "benchmarks/";

struct PackInfo {
    std::string name;
    std::uint32_t tokens_estimate = 0;
    std::string checksum;
};
VANTREL_RECORD(PackInfo, VANTREL_FIELD(name), VANTREL_FIELD(tokens_estimate), VANTREL_FIELD(checksum));

struct PackMetadata {
    std::string worker_id;
    std::string version;
    std::string last_updated;
    std::vector<PackInfo> packs;
};
VANTREL_RECORD(PackMetadata, VANTREL_FIELD(worker_id), VANTREL_FIELD(version), VANTREL_FIELD(last_updated),
               VANTREL_FIELD(packs));

struct KnowledgePack {
    std::string worker_id;
    std::string name;
    std::string content;
};

// Where the packs folder is looked for: inside a folder fixed when the program is built, then
// beside the running executable. Managed state, so that tests point it at their own folders.
struct KnowledgePackPlaces {
    std::filesystem::path build_time_dir;
    std::function<std::expected<std::filesystem::path, std::string>()> executable_path;
    // The start-up seeding, while it runs beside the window: readers of the packs wait for it, so
    // that a question asked in the first moments neither goes out without packs being written nor
    // reads half a folder. Empty when nothing is seeding.
    std::shared_future<void> seeding;
};

// Returns once the start-up seeding of `places` (if any) has ended, seeded or not.
void await_seeding(const KnowledgePackPlaces& places);

// The build's own folder and /proc/self/exe.
KnowledgePackPlaces default_knowledge_pack_places();

std::expected<std::filesystem::path, std::string> locate_knowledge_packs_dir(const KnowledgePackPlaces& places);

// Worker ids and pack names come from the page: they must name a file inside the worker's folder
// before any path is built from them.
std::expected<void, std::string> check_worker_id(std::string_view worker_id);
std::expected<void, std::string> check_pack_name(std::string_view pack_name);

std::expected<PackMetadata, std::string> get_pack_metadata(std::string_view worker_id,
                                                           const KnowledgePackPlaces& places);
std::expected<KnowledgePack, std::string> load_knowledge_pack(std::string_view worker_id, std::string_view pack_name,
                                                              CredentialStore& credentials,
                                                              const KnowledgePackPlaces& places);

// 32 bytes; makes and stores the master secret when the credential store has none.
std::expected<std::string, std::string> derive_worker_key(std::string_view worker_id, CredentialStore& credentials);
std::expected<std::string, std::string> decrypt_pack(std::string_view file_text, std::string_view key);

// The analyst's packs as its context plan reads them.
class KnowledgePackStore final : public KnowledgePackSource {
public:
    KnowledgePackStore(CredentialStore& credentials, const KnowledgePackPlaces& places)
        : credentials_(credentials), places_(places) {}
    std::expected<std::string, std::string> load(std::string_view worker_id, std::string_view pack_name) override;

private:
    CredentialStore& credentials_;
    const KnowledgePackPlaces& places_;
};

// Command bodies.
Result<PackMetadata> get_pack_metadata_command(std::string worker_id, KnowledgePackPlaces& places);
Result<std::string> load_knowledge_pack_command(std::string worker_id, std::string pack_name,
                                                CredentialStore& credentials, KnowledgePackPlaces& places);

}  // namespace vantrel
