// The updater's pure parts: versions, the release manifest, package
// signatures and the atomic replacement of the installed file.

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "updater/feed.hpp"
#include "updater/manifest.hpp"
#include "updater/signature.hpp"
#include "updater/version.hpp"

using namespace vantrel::updater;

namespace {

// Tests the updater's steps one at a time: ordering version text, reading a manifest for one
// platform, holding a signed offer against its file name and the running version, verifying
// package bytes, and swapping the installed file. Signer makes a fresh key and builds key and
// signature files in memory, so the signature tests need no stored samples. The text they sign
// goes to verifying and replacing as byte spans through bytes_of. Tests that touch the disk run in
// a ReplaceFile folder that is made before and removed after each one. This helper joins parsing
// and ordering, so the version tests can work on plain text.
int compare(const char* a, const char* b) {
    auto x = parse_version(a);
    auto y = parse_version(b);
    EXPECT_TRUE(x && y) << a << " / " << b;
    return compare_versions(*x, *y);
}

TEST(UpdaterVersion, ComparesBySemverPrecedence) {
    struct Case {
        const char* lower;
        const char* higher;
    };
    // Each pair isolates one rule. 0.2.0 against 0.10.0 fails if the parts are compared as text,
    // and so does beta.2 against beta.11. A pre-release sorts below its release, a longer
    // pre-release above its own prefix, and a numeric identifier below a word, as in alpha.1 and
    // alpha.beta.
    for (auto [lo, hi] : {Case{"0.1.0", "0.2.0"}, Case{"0.1.0", "0.1.1"}, Case{"0.9.9", "1.0.0"},
                          Case{"0.2.0", "0.10.0"}, Case{"1.0.0-alpha", "1.0.0"}, Case{"1.0.0-alpha", "1.0.0-alpha.1"},
                          Case{"1.0.0-alpha.1", "1.0.0-alpha.beta"}, Case{"1.0.0-beta.2", "1.0.0-beta.11"},
                          Case{"1.0.0-rc.1", "1.0.0"}}) {
        EXPECT_LT(compare(lo, hi), 0) << lo << " < " << hi;
        // The swapped call must change the sign, so a comparison that always answered "lower"
        // would fail here.
        EXPECT_GT(compare(hi, lo), 0) << hi << " > " << lo;
    }
    EXPECT_EQ(compare("0.1.0", "0.1.0"), 0);
    // Build metadata takes no part in precedence, so +build.7 must compare as equal and not as
    // newer.
    EXPECT_EQ(compare("0.1.0+build.7", "0.1.0"), 0);
    EXPECT_EQ(compare("v0.2.0", "0.2.0"), 0);
}

TEST(UpdaterVersion, RefusesWhatIsNotAVersion) {
    // Too few or too many parts, a leading zero in the core or in a numeric pre-release
    // identifier, an empty part after the hyphen or plus, and a leading space must each make
    // parsing fail.
    for (const char* bad : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "1.2.3-", "1.2.3-01", "1.2.3+", " 1.2.3"})
        EXPECT_FALSE(parse_version(bad)) << '"' << bad << '"';
}

// The two platform entries differ in both url and signature, so picking the wrong one shows in
// either field. Parsing only hands the signature on as text, which is why these short values are
// enough.
constexpr const char* kManifest = R"({
  "version": "0.2.0", "notes": "Fixes", "pub_date": "2025-03-01T10:00:00Z",
  "platforms": {
    "linux-x86_64": {"url": "https://example.com/vantrel-0.2.0", "signature": "c2ln"},
    "windows-x86_64": {"url": "https://example.com/vantrel.msi", "signature": "d2lu"}
  }
})";

TEST(UpdaterManifest, TakesThePackageOfThisPlatform) {
    auto m = parse_manifest(kManifest, "linux-x86_64");
    ASSERT_TRUE(m) << m.error();
    EXPECT_EQ(m->version, "0.2.0");
    EXPECT_EQ(m->url, "https://example.com/vantrel-0.2.0");
    EXPECT_EQ(m->signature, "c2ln");
    EXPECT_EQ(m->notes, "Fixes");
    EXPECT_EQ(m->pub_date, "2025-03-01T10:00:00Z");

    // The flat form has no platforms table: url and signature stand at the top level and serve
    // whichever platform is asked for. Notes are optional and stay unset when absent.
    auto flat = parse_manifest(R"({"version":"0.3.0","url":"https://e/x","signature":"s"})", "linux-x86_64");
    ASSERT_TRUE(flat) << flat.error();
    EXPECT_EQ(flat->url, "https://e/x");
    EXPECT_FALSE(flat->notes);
}

TEST(UpdaterManifest, ReportsWhatIsMissing) {
    EXPECT_EQ(parse_manifest(kManifest, "linux-aarch64").error(),
              "The platform `linux-aarch64` was not found in the release manifest");
    EXPECT_EQ(parse_manifest(R"({"url":"https://e/x","signature":"s"})", "linux-x86_64").error(),
              "Invalid release manifest: missing field `version`");
    // The version is checked while the manifest is parsed, so a two-part 0.2 is refused here and
    // never reaches a comparison.
    EXPECT_EQ(parse_manifest(R"({"version":"0.2","url":"https://e/x","signature":"s"})", "linux-x86_64").error(),
              "Invalid version: 0.2");
    EXPECT_EQ(parse_manifest(R"({"version":"0.2.0","url":"https://e/x"})", "linux-x86_64").error(),
              "Invalid release manifest: missing field `signature`");
    // Valid JSON is not enough: the root has to be an object, and an array is refused like text
    // that does not parse.
    EXPECT_FALSE(parse_manifest("[1]", "linux-x86_64"));
    EXPECT_FALSE(parse_manifest("not json", "linux-x86_64"));
}

TEST(UpdaterManifest, OffersOnlyANewerVersion) {
    auto m = *parse_manifest(kManifest, "linux-x86_64");
    // The star reads the answer inside the result. Testing the result itself would only tell
    // whether the comparison could be made.
    EXPECT_TRUE(*is_newer(m, "0.1.0"));
    m.version = "0.1.0";
    EXPECT_FALSE(*is_newer(m, "0.1.0"));
    // A pre-release of the running version ranks below it, so 0.1.0-beta.1 is no update for 0.1.0.
    m.version = "0.1.0-beta.1";
    EXPECT_FALSE(*is_newer(m, "0.1.0"));
    m.version = "0.0.9";
    EXPECT_FALSE(*is_newer(m, "0.1.0"));
}

TEST(UpdaterManifest, SignedOfferMustNameTheFileAndANewerVersion) {
    struct Case {
        const char* version;
        const char* url;
        const char* comment;
        const char* error;  // empty: accepted
    };
    // The file name is the last path segment with the query and fragment cut off and percent
    // escapes decoded: vantrel%200.2.0?x=1#f becomes "vantrel 0.2.0". An accepted row needs three
    // things at once: that name in the signed comment, the offered version within the name, and a
    // version above the running 0.1.0.
    const Case cases[] = {
        {"0.2.0", "https://e/d/vantrel_0.2.0_amd64", "timestamp:1760000000\tfile:vantrel_0.2.0_amd64", ""},
        {"0.2.0", "https://e/d/vantrel%200.2.0?x=1#f", "timestamp:1\tfile:vantrel 0.2.0", ""},
        {"v0.2.0", "https://e/vantrel-v0.2.0.tar.gz", "file:vantrel-v0.2.0.tar.gz", ""},
        // An older signed package offered under a newer version.
        {"0.3.0", "https://e/vantrel_0.0.9", "timestamp:1\tfile:vantrel_0.0.9",
         "The signed update package vantrel_0.0.9 is not version 0.3.0"},
        // Its bytes renamed to look new: the signature still names the old file.
        {"0.2.0", "https://e/vantrel_0.2.0", "timestamp:1\tfile:vantrel_0.0.9",
         "The update package vantrel_0.2.0 is not the file its signature names"},
        {"0.2.0", "https://e/vantrel_0.2.0", "timestamp:1", "The update package vantrel_0.2.0 is not the file its signature names"},
        {"0.2.0", "https://e/", "file:", "The update package  is not the file its signature names"},
        // A version only as part of a longer one does not count.
        {"0.2.0", "https://e/vantrel_10.2.0", "file:vantrel_10.2.0", "The signed update package vantrel_10.2.0 is not version 0.2.0"},
        {"0.2.0", "https://e/vantrel_0.2.0.1", "file:vantrel_0.2.0.1", "The signed update package vantrel_0.2.0.1 is not version 0.2.0"},
        // Signed and named, but not newer than the running 0.1.0.
        {"0.1.0", "https://e/vantrel_0.1.0", "file:vantrel_0.1.0",
         "The update version 0.1.0 is not newer than the running version 0.1.0"},
        {"0.0.9", "https://e/vantrel_0.0.9", "file:vantrel_0.0.9",
         "The update version 0.0.9 is not newer than the running version 0.1.0"},
    };
    for (const auto& c : cases) {
        ReleaseManifest m;
        m.version = c.version;
        m.url = c.url;
        const auto result = check_signed_offer(m, c.comment, "0.1.0");
        // An empty expected text has the terminator as its first character, so this test is false
        // for the rows that must be accepted.
        if (*c.error) {
            ASSERT_FALSE(result) << c.url;
            EXPECT_EQ(result.error(), c.error);
        } else {
            EXPECT_TRUE(result) << c.url << ": " << result.error();
        }
    }
}

TEST(UpdaterManifest, CheckAnswerCarriesTheUpdateDescription) {
    const auto m = *parse_manifest(kManifest, "linux-x86_64");
    // The answer is parsed back before it is checked, so key order and spacing are left free.
    const auto answer = nlohmann::json::parse(update_json(3, "0.1.0", m));
    EXPECT_EQ(answer["rid"], 3);
    EXPECT_EQ(answer["currentVersion"], "0.1.0");
    EXPECT_EQ(answer["version"], "0.2.0");
    EXPECT_EQ(answer["date"], "2025-03-01T10:00:00Z");
    EXPECT_EQ(answer["body"], "Fixes");
    EXPECT_EQ(answer["rawJson"]["platforms"]["linux-x86_64"]["url"], "https://example.com/vantrel-0.2.0");
    // The exact count pins the answer to the keys read above, rawJson included; a further key
    // fails here.
    EXPECT_EQ(answer.size(), 6u);

    auto bare = m;
    bare.notes.reset();
    bare.pub_date.reset();
    const auto without = nlohmann::json::parse(update_json(1, "0.1.0", bare));
    EXPECT_TRUE(without["date"].is_null());
    EXPECT_TRUE(without["body"].is_null());
}

// A signing key made for the test, and the files the release tooling writes.
class Signer {
public:
    // Key generation allocates the key because the pointer starts out null, and key_ then takes
    // ownership of it. The raw public half is copied out once, since public_key_file writes it as
    // plain bytes.
    Signer() {
        EVP_PKEY* key = nullptr;
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr),
                                                                        EVP_PKEY_CTX_free);
        EVP_PKEY_keygen_init(ctx.get());
        EVP_PKEY_keygen(ctx.get(), &key);
        key_.reset(key);
        std::size_t n = 32;
        EVP_PKEY_get_raw_public_key(key_.get(), public_.data(), &n);
        // Every Signer gets the same id, A0 to A7. A signature from a second Signer therefore
        // passes the id check and has to be caught by the key itself.
        for (std::size_t i = 0; i < 8; ++i) key_id_[i] = static_cast<std::uint8_t>(0xA0 + i);
    }

    // The key line holds 2 algorithm bytes, 8 id bytes and 32 key bytes, 42 in all, or 56
    // characters in base64. The whole two-line text is then encoded again. The comment prints the
    // id with its last byte first.
    std::string public_key_file() const {
        std::string raw = "Ed";
        raw.append(reinterpret_cast<const char*>(key_id_.data()), 8);
        raw.append(reinterpret_cast<const char*>(public_.data()), 32);
        return b64("untrusted comment: minisign public key: A7A6A5A4A3A2A1A0\n" + b64(raw) + "\n");
    }

    // Builds the four-line signature file. The prehashed form signs the 64-byte BLAKE2b digest and
    // is marked "ED"; the other signs the data itself and is marked "Ed". Marker and signed
    // message must change together.
    std::string signature_file(std::string_view data, bool prehashed = true,
                               std::string comment = "timestamp:1700000000\tfile:vantrel") const {
        std::string message(data);
        if (prehashed) {
            unsigned char digest[64];
            unsigned int len = 0;
            EVP_Digest(data.data(), data.size(), digest, &len, EVP_blake2b512(), nullptr);
            message.assign(reinterpret_cast<char*>(digest), len);
        }
        const std::string sig = sign(message);
        std::string raw = prehashed ? "ED" : "Ed";
        raw.append(reinterpret_cast<const char*>(key_id_.data()), 8);
        raw += sig;
        // The second signature covers the first one followed by the comment, which binds the
        // comment to this very signature.
        const std::string global = sign(sig + comment);
        return b64("untrusted comment: signature from test key\n" + b64(raw) + "\ntrusted comment: " + comment +
                   "\n" + b64(global) + "\n");
    }

    static std::string b64(std::string_view bytes) {
        // Base64 gives 4 characters for each started group of 3 bytes, and EVP_EncodeBlock adds a
        // terminating zero, hence the extra byte. For 42 bytes that is 57, cut back to 56 by the
        // resize below.
        std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
        const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                      reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
        out.resize(n);
        return out;
    }

private:
    std::string sign(std::string_view message) const {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        // No digest is named because Ed25519 does its own hashing; it also signs in one call,
        // without separate updates.
        EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key_.get());
        std::string sig(64, '\0');
        std::size_t n = sig.size();
        EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(sig.data()), &n,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size());
        return sig;
    }

    // Owns the key and frees it with the OpenSSL function. Holding it this way also makes a Signer
    // impossible to copy.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_{nullptr, EVP_PKEY_free};
    std::array<std::uint8_t, 32> public_{};
    std::array<std::uint8_t, 8> key_id_{};
};

// Gives a view without copying, so the string must live until the call that uses the span returns.
std::span<const std::uint8_t> bytes_of(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(UpdaterSignature, AcceptsOnlyTheSignedBytesAndComment) {
    const Signer signer;
    // The literal is split because a hex escape takes in all hex digits that follow, and the E of
    // ELF is one.
    const std::string package = "\x7f" "ELF the new program, version 0.2.0";
    for (bool prehashed : {true, false}) {
        const auto sig = signer.signature_file(package, prehashed);
        EXPECT_TRUE(verify_package(bytes_of(package), sig, signer.public_key_file())) << prehashed;

        std::string changed = package;
        // Flips one bit and keeps the length, so only the contents can give the change away.
        changed[7] ^= 0x01;
        EXPECT_EQ(verify_package(bytes_of(changed), sig, signer.public_key_file()).error(),
                  "The signature of the update does not verify");
        EXPECT_FALSE(verify_package(bytes_of(package + "x"), sig, signer.public_key_file()));
    }

    // The trusted comment cannot be swapped for another.
    auto parsed = *parse_signature(signer.signature_file(package));
    // Both signatures stay as they were and the package is unchanged, so only the signature over
    // the comment can fail.
    parsed.trusted_comment = "timestamp:1800000000\tfile:other";
    EXPECT_FALSE(verify_signature(bytes_of(package), *parse_public_key(signer.public_key_file()), parsed));

    // Another key's signature, even a valid one, is refused.
    const Signer other;
    EXPECT_FALSE(verify_package(bytes_of(package), other.signature_file(package), signer.public_key_file()));
    auto foreign_id = *parse_signature(signer.signature_file(package));
    // Only the id changes while the signature stays right, which shows that a foreign id is
    // reported with its own message.
    foreign_id.key_id[0] ^= 0xFF;
    EXPECT_EQ(verify_signature(bytes_of(package), *parse_public_key(signer.public_key_file()), foreign_id).error(),
              "The update was signed with a different key than the configured one");
}

TEST(UpdaterSignature, RefusesMalformedFiles) {
    const Signer signer;
    EXPECT_FALSE(parse_public_key("not base64!"));
    // The outer base64 and the comment line are fine, but the key line decodes to 3 bytes where 42
    // are needed.
    EXPECT_FALSE(parse_public_key(Signer::b64("untrusted comment: x\nAAAA\n")));
    EXPECT_FALSE(parse_signature(Signer::b64("untrusted comment: x\n")));
    EXPECT_FALSE(parse_signature(signer.public_key_file()));
}

TEST(UpdaterSignature, BuiltInKeyIsAnEd25519KeyFileOf152Characters) {
    // 57 characters of comment line and 57 of key line, newlines included, make 114 bytes, and 114
    // / 3 * 4 is 152.
    EXPECT_EQ(configured_public_key().size(), 152u);
    EXPECT_TRUE(parse_public_key(configured_public_key()));
}

TEST(UpdaterFeed, FetchesOnlyOverHttps) {
    EXPECT_EQ(https_get("http://127.0.0.1:9/latest.json").error(),
              "Updates are only fetched over HTTPS, not from http://127.0.0.1:9/latest.json");
    EXPECT_FALSE(https_get("file:///etc/passwd"));
    EXPECT_TRUE(kReleaseEndpoint.starts_with("https://"));
    EXPECT_TRUE(kReleaseEndpoint.ends_with("/morvelin/vantrel/releases/latest/download/latest.json"));
}

TEST(UpdaterFeed, TestFeedVariablesCountOnlyInTestBuilds) {
    ::setenv("VANTREL_UPDATER_ENDPOINT", "https://127.0.0.1:9/latest.json", 1);
    // The flag decides before the variable counts: with false, a variable that is set is still
    // ignored.
    EXPECT_EQ(test_feed_setting("VANTREL_UPDATER_ENDPOINT", false), nullptr);
    ASSERT_NE(test_feed_setting("VANTREL_UPDATER_ENDPOINT", true), nullptr);
    EXPECT_STREQ(test_feed_setting("VANTREL_UPDATER_ENDPOINT", true), "https://127.0.0.1:9/latest.json");
    ::setenv("VANTREL_UPDATER_ENDPOINT", "", 1);
    // A variable that is set but empty counts as not set.
    EXPECT_EQ(test_feed_setting("VANTREL_UPDATER_ENDPOINT", true), nullptr);
    ::unsetenv("VANTREL_UPDATER_ENDPOINT");
    // These suites link the test key, which allows the test feed.
    EXPECT_TRUE(test_feed_allowed());
}

class ReplaceFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep runs at the same time, and the tests of one run,
        // out of each other's folders.
        dir_ = std::filesystem::temp_directory_path() /
               ("vantrel-replace-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    static std::string read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::filesystem::path dir_;
};

TEST_F(ReplaceFile, PutsTheNewBytesInPlaceKeepingTheMode) {
    const auto target = dir_ / "vantrel";
    // The unnamed stream closes at the end of this statement, so the old bytes are in the file
    // before its mode is set and it is replaced.
    std::ofstream(target) << "old program";
    ::chmod(target.c_str(), 0750);
    ASSERT_TRUE(replace_file_atomically(target, bytes_of("new program")));
    EXPECT_EQ(read(target), "new program");
    struct stat st{};
    ::stat(target.c_str(), &st);
    // The mask drops the file type bits that st_mode also carries and leaves the permissions.
    EXPECT_EQ(st.st_mode & 07777, 0750u);
    // Nothing but the target is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

TEST_F(ReplaceFile, FailureLeavesNothingBehind) {
    // The parent folder does not exist, so nothing can be written beside the target. The call must
    // report that and not create the folder.
    const auto target = dir_ / "missing-folder" / "vantrel";
    const auto result = replace_file_atomically(target, bytes_of("new"));
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().starts_with("Failed to install update: ")) << result.error();
    EXPECT_FALSE(std::filesystem::exists(target.parent_path()));
}

}  // namespace
