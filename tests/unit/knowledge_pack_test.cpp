// The encrypted knowledge-pack store and its seeding: the built-in texts against their catalogue,
// a fresh seeding read back, the failure texts of damaged and foreign files, and names from the
// page that try to leave the packs folder.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>

#include "ai/context_plan.hpp"
#include "ai/knowledge.hpp"
#include "command_test_support.hpp"
#include "credential_test_support.hpp"
#include "database_test_support.hpp"
#include "services/crypto.hpp"
#include "knowledge_pack/seed.hpp"
#include "knowledge_pack/store.hpp"

namespace vantrel {
namespace {

using credtest::MemoryCredentialStore;
using credtest::Op;
namespace fs = std::filesystem;

// A file that can't be opened reads as an empty string, so a test that cares about existence has
// to check it separately. Binary mode keeps the carriage returns that the pack texts contain.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates missing parent folders and replaces an existing file, which lets a test overwrite the
// same catalogue repeatedly. The stream is a temporary, so the file is flushed and closed before
// the function returns.
void write_file(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Returns bare names from all levels, folders included. They are sorted because directory
// iteration has no fixed order; a missing folder gives an empty list.
std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    if (!fs::exists(dir)) return names;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Built the same way for the injected failure and for the expected message, so both carry the same
// text.
CredentialError locked() { return CredentialError::no_storage_access("the keyring is locked"); }

// Gives a test its own temporary folder and in-memory credential store, so neither the user's
// packs nor the real keyring is touched. `dir` must stay declared before `places`, whose
// initialiser already uses its path.
struct PackStoreTest : ::testing::Test {
    dbtest::TempDir dir;
    std::shared_ptr<MemoryCredentialStore> store = std::make_shared<MemoryCredentialStore>();
    // Two places are searched: the build-time folder given here and the folder beside the
    // executable, whose path comes from a callback. Neither exists until a test writes into it.
    KnowledgePackPlaces places{dir.path() / "build", [this] {
                                   return std::expected<fs::path, std::string>(dir.path() / "bin" / "vantrel");
                               }};
    fs::path kavel() const { return places.build_time_dir / "knowledge_packs" / "kavel"; }

    // An ASSERT inside a helper leaves only the helper. When seeding fails, the test is marked as
    // failed but its body carries on.
    void seed() { ASSERT_TRUE(seed_knowledge_packs(places.build_time_dir, *store, builtin_knowledge_packs())); }

    // A pack file as the seeding writes it, sealed under `worker_id`'s key.
    std::string sealed(std::string_view plain, std::string_view worker_id = "kavel") {
        // The key depends on the worker id and on the master secret in `store`, and that secret is
        // created when the store has none. Files sealed here can therefore be opened only through
        // a store holding the same secret.
        auto key = derive_worker_key(worker_id, *store);
        // A fixed 12-byte nonce makes the result repeatable for a given key and text.
        return crypto::base64_encode(*crypto::seal_aes256gcm(*key, std::string(12, '\7'), plain));
    }
};

// Pins the built-in texts byte for byte in size, line count and order, so an editor that converts
// line endings or characters makes this fail.
TEST(BuiltinPacks, TextsMatchTheCatalogue) {
    struct Expected {
        std::string_view name;
        std::size_t size;
        std::size_t lines;
        std::uint32_t tokens;
    };
    // The order matters, since later tests pick packs by index: 0 is core and 5 is health_scoring.
    // A changed text needs a new row here, for example 1693 bytes give 423.25 and so 424 tokens.
    const Expected expected[] = {{"core", 1232, 26, 308},          {"profitability", 1693, 38, 424},
                                 {"cashflow", 1996, 41, 499},      {"revenue", 1918, 43, 480},
                                 {"concentration", 2014, 49, 504}, {"health_scoring", 2049, 58, 513}};
    const auto packs = builtin_knowledge_packs();
    // Stops the test on a different count, because the loop indexes both lists with the same `i`.
    ASSERT_EQ(packs.size(), std::size(expected));
    for (std::size_t i = 0; i < packs.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        const std::string_view text = packs[i].text;
        EXPECT_EQ(packs[i].name, expected[i].name);
        EXPECT_EQ(text.size(), expected[i].size);
        EXPECT_EQ(tokens_estimate(text.size()), expected[i].tokens);
        EXPECT_TRUE(text.starts_with("# "));
        EXPECT_TRUE(text.ends_with("\r\n"));
        std::size_t lines = 0;
        for (std::size_t at = 0; at < text.size(); ++at) {
            if (text[at] != '\n') continue;
            ++lines;
            // Each line feed needs a carriage return before it. A text that starts with "# " has
            // no line feed at index 0, so `at - 1` stays inside the text.
            EXPECT_EQ(text[at - 1], '\r') << "bare line feed at " << at;
        }
        EXPECT_EQ(lines, expected[i].lines);
        // Outside ASCII only em dashes and right arrows.
        std::string rest(text);
        // Both characters take three bytes in UTF-8, hence the fixed erase length. What remains
        // after removing them has to be plain ASCII.
        for (std::string_view allowed : {"\u2014", "\u2192"})
            for (auto at = rest.find(allowed); at != std::string::npos; at = rest.find(allowed)) rest.erase(at, 3);
        // The cast is needed because plain char may be signed, and bytes from 0x80 up would then
        // be negative and pass the comparison.
        EXPECT_TRUE(std::all_of(rest.begin(), rest.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
    }
    EXPECT_NE(packs[0].text.find("Kavel"), std::string_view::npos);
    EXPECT_NE(packs[0].text.find("Vantrel"), std::string_view::npos);
}

// The cases sit on both sides of a multiple of four: 4 bytes give 1 and 5 give 2, while 2049 bytes
// give 512.25, rounded up to 513.
TEST(BuiltinPacks, TokenEstimateIsAQuarterRoundedUp) {
    const std::pair<std::size_t, std::uint32_t> cases[] = {{0, 0}, {1, 1}, {4, 1}, {5, 2}, {1232, 308}, {2049, 513}};
    for (auto [size, tokens] : cases) EXPECT_EQ(tokens_estimate(size), tokens) << size;
}

TEST_F(PackStoreTest, FreshSeedingReadsBackThroughTheCatalogue) {
    seed();
    // The exact list also shows that seeding leaves no temporary files behind.
    EXPECT_EQ(names_in(kavel()),
              (std::vector<std::string>{"cashflow.md.enc", "concentration.md.enc", "core.md.enc",
                                        "health_scoring.md.enc", "metadata.json", "profitability.md.enc",
                                        "revenue.md.enc"}));
    auto metadata = get_pack_metadata("kavel", places);
    ASSERT_TRUE(metadata) << metadata.error();
    EXPECT_EQ(metadata->worker_id, "kavel");
    EXPECT_EQ(metadata->version, "1.0.0");
    // The time is written with an explicit UTC offset instead of a trailing Z.
    EXPECT_TRUE(metadata->last_updated.ends_with("+00:00"));
    const auto packs = builtin_knowledge_packs();
    ASSERT_EQ(metadata->packs.size(), packs.size());
    for (std::size_t i = 0; i < packs.size(); ++i) {
        const auto& info = metadata->packs[i];
        EXPECT_EQ(info.name, packs[i].name);
        // The estimate is based on the plain text, not on the longer encrypted file.
        EXPECT_EQ(info.tokens_estimate, tokens_estimate(packs[i].text.size()));
        const std::string file = read_file(kavel() / (info.name + ".md.enc"));
        // The base64 is written as one line with no line break at the end.
        EXPECT_EQ(file.find_first_of("\r\n"), std::string::npos);
        // Encryption adds a 12-byte nonce and a 16-byte tag, and base64 turns every started group
        // of 3 bytes into 4 characters. For core that is 12 + 1232 + 16 = 1260 bytes, or 1680
        // characters.
        EXPECT_EQ(file.size(), (12 + packs[i].text.size() + 16 + 2) / 3 * 4);
        auto loaded = load_knowledge_pack("kavel", info.name, *store, places);
        ASSERT_TRUE(loaded) << loaded.error();
        EXPECT_EQ(loaded->content, packs[i].text);
        // The checksum covers the decrypted text, so it can be compared with what the loader
        // returns but not with the file on disk.
        EXPECT_EQ(crypto::sha256_hex(loaded->content), info.checksum);
        EXPECT_EQ(info.checksum.size(), 64u);
    }
    // Changing a single byte of the core text changes this value and the prefix compared further
    // down.
    EXPECT_EQ(metadata->packs[0].checksum, "f9ae219133c0d1311a0c2b7ffc0630ceaad6fcf6cc6bdf9630bfd080adbcca35");
    // The master secret the seeding made: base64 of 32 bytes.
    EXPECT_EQ(store->peek(kWorkerKeysService, kUserMasterSecret)->size(), 44u);

    // Compared as raw text because parsing would hide the key order, the two-space indent and the
    // missing final newline.
    const std::string catalogue = read_file(kavel() / "metadata.json");
    EXPECT_TRUE(catalogue.starts_with("{\n  \"worker_id\": \"kavel\",\n  \"version\": \"1.0.0\",\n  \"last_updated\": \""));
    EXPECT_NE(catalogue.find("\"packs\": [\n    {\n      \"name\": \"core\",\n      \"tokens_estimate\": 308,\n"
                             "      \"checksum\": \"f9ae2191"),
              std::string::npos);
    EXPECT_TRUE(catalogue.ends_with("\n    }\n  ]\n}"));
}

TEST_F(PackStoreTest, ReseedingUsesFreshNoncesForTheSameTexts) {
    seed();
    const std::string first_file = read_file(kavel() / "core.md.enc");
    const auto first = get_pack_metadata("kavel", places);
    // The catalogue is what marks a folder as seeded. If it stayed, the second seeding would write
    // nothing and the files would be identical.
    fs::remove(kavel() / "metadata.json");
    seed();
    const auto second = get_pack_metadata("kavel", places);
    // The text is the same and the master secret is still in the store, so a difference in the
    // file comes from the new nonce.
    EXPECT_NE(read_file(kavel() / "core.md.enc"), first_file);
    ASSERT_TRUE(first && second);
    for (std::size_t i = 0; i < first->packs.size(); ++i) {
        // Checksum and estimate are computed from the plain text, so encrypting again leaves them
        // as they were.
        EXPECT_EQ(first->packs[i].checksum, second->packs[i].checksum);
        EXPECT_EQ(first->packs[i].tokens_estimate, second->packs[i].tokens_estimate);
    }
}

TEST_F(PackStoreTest, AnyCatalogueMeansSeededAndLeavesTheCredentialStoreAlone) {
    // Presence alone counts: an empty or unparsable catalogue still stops the seeding, and its
    // content is left as found.
    for (std::string_view catalogue : {"", "not json"}) {
        write_file(kavel() / "metadata.json", catalogue);
        // With reading and writing the secret both set to fail, a seeding that asked for the key
        // would return an error and fail the assertion in `seed`.
        store->fail(Op::get, std::string(kUserMasterSecret), locked());
        store->fail(Op::set, std::string(kUserMasterSecret), locked());
        seed();
        // Still just the catalogue, so no pack file was written beside it.
        EXPECT_EQ(names_in(kavel()), std::vector<std::string>{"metadata.json"});
        EXPECT_EQ(read_file(kavel() / "metadata.json"), catalogue);
    }
}

TEST_F(PackStoreTest, SeedingFailuresStopWithTheirText) {
    // The store is empty, so seeding has to create and save a master secret, and that write fails.
    store->fail(Op::set, std::string(kUserMasterSecret), locked());
    EXPECT_EQ(seed_knowledge_packs(places.build_time_dir, *store, builtin_knowledge_packs()),
              std::unexpected("Failed to store master secret in keychain: " + locked().text()));
    // A catalogue left by a failed run would count as seeded and block later attempts.
    EXPECT_FALSE(fs::exists(kavel() / "metadata.json"));

    // A regular file stands where a parent folder is needed, so creating the packs folder below it
    // has to fail.
    write_file(dir.path() / "plain-file", "x");
    auto blocked = seed_knowledge_packs(dir.path() / "plain-file", *store, builtin_knowledge_packs());
    ASSERT_FALSE(blocked);
    // The rest of the message is not compared, since it describes the file system's own error.
    EXPECT_TRUE(blocked.error().starts_with("Failed to create knowledge_packs dir: ")) << blocked.error();
}

TEST_F(PackStoreTest, DecryptFailureTexts) {
    // Derived before the cases are sealed, from the same store, so `sealed` uses this key too.
    const std::string key = *derive_worker_key("kavel", *store);
    const std::string sealed_core = sealed("# Core\r\n");
    struct Case {
        std::string file;
        std::string expected;
    };
    // The length check covers just the nonce: 12 bytes are too short, while 13 and even 27, less
    // than nonce and tag together, get as far as authentication. Base64 errors name the byte value
    // and its offset, as with the blank, 32, at offset 3. The "wardel" row shows that a file
    // sealed for one worker does not open for another, and the last row that valid encryption
    // around invalid UTF-8 is still refused.
    const Case cases[] = {
        {"  " + sealed_core + "\r\n", "# Core\r\n"},  // blanks around the text are trimmed
        {crypto::base64_encode(std::string(12, 'n')), "Encrypted data too short"},
        {crypto::base64_encode(std::string(13, 'n')), "Decryption failed: authentication failed"},
        {crypto::base64_encode(std::string(27, 'n')), "Decryption failed: authentication failed"},
        {"", "Encrypted data too short"},
        {"not base64!", "Base64 decode failed: Invalid symbol 32, offset 3."},
        {"QUJD", "Encrypted data too short"},
        {"QUI", "Base64 decode failed: Invalid padding"},
        {"QUJ=", "Base64 decode failed: Invalid last symbol 74, offset 2."},
        {sealed("# Core\r\n", "wardel"), "Decryption failed: authentication failed"},
        {sealed("\xff\xfe"), "Invalid UTF-8 after decryption: invalid utf-8 sequence from index 0"},
    };
    for (const auto& c : cases) {
        auto got = decrypt_pack(c.file, key);
        // Text and error are compared through one string, so a row passes whichever of the two it
        // describes.
        EXPECT_EQ(got ? *got : got.error(), c.expected) << c.file;
    }
    // AES-256 needs 32 key bytes; one byte fewer is reported when the cipher is set up, before the
    // text matters.
    EXPECT_EQ(decrypt_pack(sealed_core, key.substr(0, 31)),
              std::unexpected(std::string("Failed to create cipher: invalid key length")));
}

TEST_F(PackStoreTest, LoadFailuresAndLookupOrder) {
    // Neither place exists.
    const std::string missing = "Knowledge packs directory not found. Checked: " +
                                (places.build_time_dir / "knowledge_packs").string() + " and " +
                                (dir.path() / "bin" / "knowledge_packs").string();
    // Both functions name the two folders in the order they are searched.
    EXPECT_EQ(get_pack_metadata("kavel", places), std::unexpected(missing));
    EXPECT_EQ(load_knowledge_pack("kavel", "core", *store, places).error(), missing);

    // Beside the executable, used while the build-time folder is missing.
    write_file(dir.path() / "bin" / "knowledge_packs" / "kavel" / "core.md.enc", sealed("beside"));
    EXPECT_EQ(load_knowledge_pack("kavel", "core", *store, places)->content, "beside");
    write_file(kavel() / "core.md.enc", sealed("built-in"));
    // Once the build-time folder exists it wins, although the copy beside the executable is still
    // there.
    EXPECT_EQ(load_knowledge_pack("kavel", "core", *store, places)->content, "built-in");
    write_file(kavel() / "benchmarks" / "retail.md.enc", sealed("shops"));

    // A missing pack or catalogue never reaches the credential store.
    store->fail(Op::get, std::string(kUserMasterSecret), locked());
    // The store now fails on reading the secret, so getting this text shows that the file is
    // looked up before a key is derived.
    EXPECT_EQ(load_knowledge_pack("kavel", "nope", *store, places).error(), "Knowledge pack not found: kavel/nope");
    EXPECT_EQ(get_pack_metadata("kavel", places).error(), "Metadata not found for worker: kavel");
    EXPECT_EQ(get_pack_metadata("wardel", places).error(), "Metadata not found for worker: wardel");
    // A read failure is reported and the stored secret stays.
    const auto secret = store->peek(kWorkerKeysService, kUserMasterSecret);
    EXPECT_EQ(load_knowledge_pack("kavel", "core", *store, places).error(),
              "Failed to read master secret from keychain: " + locked().text());
    // A failed read must not be taken for a missing secret. Creating a new one in its place would
    // make the packs sealed so far unreadable.
    EXPECT_EQ(store->peek(kWorkerKeysService, kUserMasterSecret), secret);

    MemoryCredentialStore garbled;
    // The asterisk is byte 42 at index 3, which is what the expected error reports.
    garbled.put(kWorkerKeysService, kUserMasterSecret, "not*base64");
    EXPECT_EQ(load_knowledge_pack("kavel", "core", garbled, places).error(),
              "Failed to decode master secret: Invalid symbol 42, offset 3.");

    // A benchmark pack lives one folder down.
    MemoryCredentialStore fresh;
    // The copied secret yields the same worker key, so this store opens files sealed through the
    // other one, without the failure injected there.
    fresh.put(kWorkerKeysService, kUserMasterSecret, *store->peek(kWorkerKeysService, kUserMasterSecret));
    auto benchmark = load_knowledge_pack("kavel", "benchmarks/retail", fresh, places);
    ASSERT_TRUE(benchmark) << benchmark.error();
    EXPECT_EQ(benchmark->content, "shops");
}

TEST_F(PackStoreTest, CatalogueReaderTakesObjectsOrArrays) {
    const std::string sum(64, 'a');
    struct Case {
        std::string json;
        std::string expected;  // the first pack's name, or the error
    };
    // Objects may carry unknown fields but must have the required ones; arrays give the values in
    // field order. The token count has to fit 32 unsigned bits: 4294967295 is accepted, while -1
    // and 4294967296 are refused.
    const Case cases[] = {
        {R"({"worker_id":"kavel","version":"1","last_updated":"t","extra":1,"packs":[{"name":"core","tokens_estimate":4294967295,"checksum":"c"}]})",
         "core"},
        {R"(["kavel","1","t",[["core",1,"c"]]])", "core"},
        {R"({"worker_id":"kavel","version":"1","last_updated":"t","packs":[{"name":"core","tokens_estimate":1}]})",
         "Failed to parse metadata: missing field `checksum`"},
        {R"({"worker_id":"kavel","version":"1","last_updated":"t","packs":[{"name":"core","tokens_estimate":-1,"checksum":"c"}]})",
         "Failed to parse metadata: "},
        {R"({"worker_id":"kavel","version":"1","last_updated":"t","packs":[{"name":"core","tokens_estimate":4294967296,"checksum":"c"}]})",
         "Failed to parse metadata: "},
        {"{", "Failed to parse metadata: "},
    };
    for (const auto& c : cases) {
        write_file(kavel() / "metadata.json", c.json);
        auto got = get_pack_metadata("kavel", places);
        // `at` throws when the list is empty, so a catalogue wrongly read as having no packs fails
        // the test with a clear cause.
        const std::string text = got ? got->packs.at(0).name : got.error();
        // Compared as a prefix because some rows give just the fixed start of the error and leave
        // the parser's detail open.
        EXPECT_TRUE(text.starts_with(c.expected)) << c.json << " -> " << text;
    }
}

// Checks that the names are refused by their form alone, before files or credentials are
// consulted, both in the direct functions and through the commands.
TEST_F(PackStoreTest, NamesThatLeaveTheWorkerFolderAreRefusedWithNothingRead) {
    // A readable pack and a catalogue sit where each traversal would land.
    write_file(kavel() / "core.md.enc", sealed("inside"));
    // From the worker's folder, "../../secret" lands here and "../secret" one level further in.
    // Without the check these names would find a file instead of being reported as missing.
    write_file(dir.path() / "build" / "secret.md.enc", sealed("outside"));
    write_file(dir.path() / "build" / "knowledge_packs" / "secret.md.enc", sealed("outside"));
    write_file(dir.path() / "build" / "knowledge_packs" / "metadata.json", R"(["x","1","t",[]])");
    write_file(dir.path() / "etc" / "metadata.json", R"(["x","1","t",[]])");
    // A name that slipped through as far as the key would answer with the keyring text instead of
    // the expected refusal.
    store->fail(Op::get, std::string(kUserMasterSecret), locked());

    cmdtest::Harness h(store);
    *h.packs = places;
    // The explicit length of 6 keeps the embedded null byte; without it the string would end at
    // "core". Apart from plain names only one level below `benchmarks` is allowed, so "a/b", a
    // doubled folder and an empty last part are refused.
    const std::string pack_names[] = {"../secret",       "../../secret", "/etc/secret",  "..\\secret",
                                      std::string("core\0x", 6), "benchmarks/../../secret",
                                      "benchmarks/benchmarks/x", "a/b", "..", ".", "", "benchmarks/"};
    for (const auto& name : pack_names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(load_knowledge_pack("kavel", name, *store, places).error(), "Invalid pack name: " + name);
        // Building the arguments with the JSON library escapes backslashes and null bytes, so the
        // command receives the name unchanged.
        nlohmann::json args{{"workerId", "kavel"}, {"packName", name}};
        EXPECT_EQ(h.call("load_knowledge_pack", args.dump()), std::unexpected("Invalid pack name: " + name));
    }
    // A worker id has to be a single folder name, so even "kavel/benchmarks", which stays inside
    // the packs folder, is refused.
    const std::string worker_ids[] = {"..", "../kavel", "kavel/..", "/etc", "kavel/../../etc", "a\\b",
                                      std::string("kavel\0", 6), "", ".", "kavel/benchmarks"};
    for (const auto& id : worker_ids) {
        SCOPED_TRACE(id);
        EXPECT_EQ(get_pack_metadata(id, places).error(), "Invalid worker id: " + id);
        // The pack name is valid here, so the error can come only from the worker id.
        EXPECT_EQ(load_knowledge_pack(id, "core", *store, places).error(), "Invalid worker id: " + id);
        nlohmann::json args{{"workerId", id}};
        EXPECT_EQ(h.call("get_pack_metadata", args.dump()), std::unexpected("Invalid worker id: " + id));
    }
    // The same store answers a proper name: the refusals above were the checks, not the keyring.
    EXPECT_EQ(h.call("load_knowledge_pack", R"({"workerId":"kavel","packName":"core"})"),
              std::unexpected("Failed to read master secret from keychain: " + locked().text()));
}

TEST_F(PackStoreTest, CommandsReplyWithTheCatalogueAndTheText) {
    seed();
    // The harness shares the store that seeding used; with another master secret the packs would
    // not decrypt.
    cmdtest::Harness h(store);
    *h.packs = places;
    auto metadata = h.call("get_pack_metadata", R"({"workerId":"kavel"})");
    ASSERT_TRUE(metadata) << metadata.error();
    const auto parsed = nlohmann::json::parse(*metadata);
    // The raw reply is checked for its key order, which the comparison of parsed values below
    // ignores.
    EXPECT_TRUE(metadata->starts_with(R"({"worker_id":"kavel","version":"1.0.0","last_updated":")"));
    EXPECT_EQ(parsed["packs"][5], (nlohmann::json{{"name", "health_scoring"},
                                                  {"tokens_estimate", 513},
                                                  {"checksum", crypto::sha256_hex(builtin_knowledge_packs()[5].text)}}));
    // The reply is the text as one JSON string, with its line ends escaped, so the expected value
    // goes through the same dump.
    EXPECT_EQ(h.call("load_knowledge_pack", R"({"workerId":"kavel","packName":"core"})"),
              nlohmann::json(std::string(builtin_knowledge_packs()[0].text)).dump());
}

// Follows seeded packs from disk into the context text and checks that the list of packs names
// just those whose text is included.
TEST_F(PackStoreTest, SeededPacksFeedTheAnalystContext) {
    seed();
    KnowledgePackStore packs(*store, places);
    // Copied into strings because the built-in texts are views, which can't be joined with `+`
    // below.
    const std::string core(builtin_knowledge_packs()[0].text);
    const std::string health(builtin_knowledge_packs()[5].text);
    const KnowledgeContext plain = build_knowledge_context(debug_context_plan("hello", "local", std::nullopt), "kavel", packs);
    // The sections are separated by a blank line that comes on top of the line end each pack text
    // already has.
    EXPECT_EQ(plain.text, "[CORE KNOWLEDGE]\n" + core + "\n\n[ANALYTICAL FRAMEWORK: HEALTH_SCORING]\n" + health);
    EXPECT_EQ(plain.packs, (std::vector<std::string>{"core", "health_scoring"}));
    // No benchmark pack is built in: the section is left out, and the pack is not named as sent.
    const KnowledgeContext with_industry =
        build_knowledge_context(debug_context_plan("hello", "local", "retail"), "kavel", packs);
    // A pack that can't be loaded drops its whole section, heading included, and the rest of the
    // context is still built.
    EXPECT_EQ(with_industry.text.find("[INDUSTRY BENCHMARKS]"), std::string::npos);
    EXPECT_EQ(with_industry.packs, (std::vector<std::string>{"core", "health_scoring"}));
}

}  // namespace
}  // namespace vantrel
