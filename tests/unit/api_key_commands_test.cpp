// The AI provider key: masks, the save / status / get / delete flows against a real keyring, the
// failure paths with a scripted store, and the key cache the chat reads.

#include <gtest/gtest.h>

#include "command_test_support.hpp"
#include "commands/api_key.hpp"
#include "credential_test_support.hpp"

namespace vantrel {
namespace {

using cmdtest::Harness;
using credtest::MemoryCredentialStore;
using credtest::Op;

TEST(MaskApiKey, ShowsSevenBytesDotsAndFourBytes) {
    const struct {
        std::string key, mask;
    } cases[] = {
        {"", "***"},
        {"sk-12345678", "***"},                         // 11 bytes
        {"sk-123456789", "sk-1234...6789"},             // 12 bytes: the 8th byte is left out
        {"sk-ant-api03-abcdefghijklmnop", "sk-ant-...mnop"},
        {"  sk-1234567  ", "  sk-12...67  "},           // blanks are bytes like any other
        {"abcdeféghijklmn", "abcdef...klmn"},           // é spans bytes 7 and 8: the cut moves before it
        {"abcdefghijk€12", "abcdefg...12"},             // the last four bytes start inside €
        {"abcdefghijkl€1", "abcdefg...€1"},
    };
    for (const auto& c : cases) EXPECT_EQ(mask_api_key(c.key), c.mask) << c.key;
}

class ApiKeyFlow : public ::testing::Test {
protected:
    void run_flow(Harness& h) {
        EXPECT_EQ(h.call("get_api_key_status").value(), R"({"configured":false,"provider":null,"masked_key":null})");
        EXPECT_EQ(h.call("get_api_key").error(), "No API key configured");
        EXPECT_EQ(h.call("delete_api_key").value(), "null");

        EXPECT_EQ(h.call("save_api_key", R"({"provider":"anthropic","key":" sk-ant-api03-secret "})").value(), "null");
        EXPECT_EQ(h.call("get_api_key_status").value(),
                  R"({"configured":true,"provider":"anthropic","masked_key":" sk-ant...ret "})");
        EXPECT_EQ(h.call("get_api_key").value(), R"(["anthropic"," sk-ant-api03-secret "])");
        // The key never reaches the database.
        EXPECT_EQ(h.count("SELECT count(*) FROM settings WHERE value LIKE '%api03-secret%'"), 0);

        EXPECT_EQ(h.call("save_api_key", R"({"provider":"openai","key":"sk-12345678"})").value(), "null");
        EXPECT_EQ(h.call("get_api_key_status").value(), R"({"configured":true,"provider":"openai","masked_key":"***"})");
        EXPECT_EQ(h.call("save_api_key", R"({"provider":"openai","key":"sk-123456789"})").value(), "null");
        EXPECT_EQ(h.call("get_api_key_status").value(),
                  R"({"configured":true,"provider":"openai","masked_key":"sk-1234...6789"})");

        // Clearing the local data forgets the description, not the key.
        EXPECT_EQ(h.call("sign_out_clear_all_data").value(), "null");
        EXPECT_EQ(h.call("get_api_key_status").value(), R"({"configured":false,"provider":null,"masked_key":null})");
        EXPECT_EQ(h.call("get_api_key").value(), R"(["openai","sk-123456789"])");

        EXPECT_EQ(h.call("delete_api_key").value(), "null");
        EXPECT_EQ(h.call("get_api_key").error(), "No API key configured");
        EXPECT_EQ(h.call("delete_api_key").value(), "null");

        // Only the key entry stored.
        ASSERT_TRUE(h.store->set_secret(kCredentialService, kUserAiApiKey, "sk-only-the-key"));
        EXPECT_EQ(h.call("get_api_key").error(), "No provider configured");
        EXPECT_EQ(h.call("delete_api_key").value(), "null");
    }
};

TEST_F(ApiKeyFlow, SaveStatusGetDeleteAgainstTheKeyring) {
    VANTREL_REQUIRE_KEYRING(store);
    auto shared = std::shared_ptr<CredentialStore>(std::shared_ptr<void>(), &store);
    Harness h(shared);
    credtest::forget_app_entries(store);
    run_flow(h);
    credtest::forget_app_entries(store);
}

TEST_F(ApiKeyFlow, SaveStatusGetDeleteInMemory) {
    Harness h(std::make_shared<MemoryCredentialStore>());
    run_flow(h);
}

TEST(ApiKeyStatus, OneRowAloneIsNotConfigured) {
    Harness h(std::make_shared<MemoryCredentialStore>());
    h.exec("INSERT INTO settings VALUES ('api_key_provider', 'openai', 't')");
    EXPECT_EQ(h.call("get_api_key_status").value(), R"({"configured":false,"provider":null,"masked_key":null})");
    h.exec("DELETE FROM settings; INSERT INTO settings VALUES ('api_key_masked', '***', 't')");
    EXPECT_EQ(h.call("get_api_key_status").value(), R"({"configured":false,"provider":null,"masked_key":null})");
    h.exec("DROP TABLE settings");
    EXPECT_EQ(h.call("get_api_key_status").error(), "no such table: settings");
}

class ApiKeyFailures : public ::testing::Test {
protected:
    std::shared_ptr<MemoryCredentialStore> store = std::make_shared<MemoryCredentialStore>();
    Harness h{store};
    const CredentialError boom = CredentialError::platform_failure("boom");

    void save_old_pair() {
        ASSERT_EQ(h.call("save_api_key", R"({"provider":"openai","key":"sk-old-000000"})").value(), "null");
        h.cache->put_if_unchanged({"sk-old-000000", "openai"}, h.cache->generation());
    }
};

TEST_F(ApiKeyFailures, AKeyThatCannotBeStoredChangesNothing) {
    save_old_pair();
    store->fail(Op::set, std::string(kUserAiApiKey), boom);
    EXPECT_EQ(h.call("save_api_key", R"({"provider":"anthropic","key":"sk-new-111111"})").error(),
              "Failed to store API key: Platform secure storage failure: boom");
    EXPECT_EQ(store->peek(kCredentialService, kUserAiApiKey), "sk-old-000000");
    EXPECT_EQ(store->peek(kCredentialService, kUserAiProvider), "openai");
    EXPECT_EQ(h.call("get_api_key_status").value(), R"({"configured":true,"provider":"openai","masked_key":"sk-old-...0000"})");
    ASSERT_TRUE(h.cache->get());  // a failed save leaves the chat's pair alone
}

TEST_F(ApiKeyFailures, AProviderThatCannotBeStoredLeavesTheNewKey) {
    save_old_pair();
    store->fail(Op::set, std::string(kUserAiProvider), boom);
    EXPECT_EQ(h.call("save_api_key", R"({"provider":"anthropic","key":"sk-new-111111"})").error(),
              "Failed to store provider: Platform secure storage failure: boom");
    EXPECT_EQ(store->peek(kCredentialService, kUserAiApiKey), "sk-new-111111");
    EXPECT_EQ(store->peek(kCredentialService, kUserAiProvider), "openai");
    EXPECT_EQ(h.call("get_api_key_status").value(), R"({"configured":true,"provider":"openai","masked_key":"sk-old-...0000"})");
}

TEST_F(ApiKeyFailures, SettingsRowsThatCannotBeWrittenDoNotFailTheSave) {
    h.exec("DROP TABLE settings");
    EXPECT_EQ(h.call("save_api_key", R"({"provider":"openai","key":"sk-new-111111"})").value(), "null");
    EXPECT_EQ(store->peek(kCredentialService, kUserAiApiKey), "sk-new-111111");
    EXPECT_FALSE(h.cache->get());
}

TEST_F(ApiKeyFailures, AStoredKeyThatCannotBeDeletedIsReported) {
    save_old_pair();
    store->fail(Op::remove, std::string(kUserAiApiKey), boom);
    EXPECT_EQ(h.call("delete_api_key").error(), "Failed to delete API key: Platform secure storage failure: boom");
    // Nothing claims the key is gone while it is still stored.
    EXPECT_EQ(store->peek(kCredentialService, kUserAiApiKey), "sk-old-000000");
    EXPECT_EQ(store->peek(kCredentialService, kUserAiProvider), "openai");
    EXPECT_EQ(h.call("get_api_key_status").value(), R"({"configured":true,"provider":"openai","masked_key":"sk-old-...0000"})");
    EXPECT_TRUE(h.cache->get());
}

TEST_F(ApiKeyFailures, OtherDeletionFailuresAreDropped) {
    save_old_pair();
    store->fail(Op::remove, std::string(kUserAiProvider), boom);
    EXPECT_EQ(h.call("delete_api_key").value(), "null");
    EXPECT_EQ(store->peek(kCredentialService, kUserAiApiKey), std::nullopt);
    EXPECT_EQ(h.call("get_api_key_status").value(), R"({"configured":false,"provider":null,"masked_key":null})");
    EXPECT_FALSE(h.cache->get());
}

// A locked or hung keyring is not "no key": while the settings screen says a key is configured,
// the chat and the settings' reader say the keyring did not answer, and a later read tries again.
TEST_F(ApiKeyFailures, AKeyringThatDoesNotAnswerIsNotAMissingKey) {
    const std::string hung = "(Couldn't access platform secure storage: the keyring did not answer within 5000 ms)";
    const std::string locked = "(Couldn't access platform secure storage: the keyring holding the entry is locked)";
    const struct {
        std::string_view user;
        CredentialError error;
        std::string chat;
        std::string command;  // get_api_key's text, when it differs from the chat's
    } cases[] = {
        {kUserAiApiKey, CredentialError::no_storage_access("the keyring did not answer within 5000 ms"),
         "The keyring did not answer, so the API key could not be read " + hung + ". Unlock the keyring, then try again.",
         ""},
        {kUserAiApiKey, CredentialError::no_storage_access("the keyring holding the entry is locked"),
         "The keyring did not answer, so the API key could not be read " + locked + ". Unlock the keyring, then try again.",
         ""},
        {kUserAiApiKey, boom, "The API key could not be read from the keyring: Platform secure storage failure: boom", ""},
        {kUserAiProvider, CredentialError::no_storage_access("the keyring did not answer within 5000 ms"),
         "The keyring did not answer, so the AI provider could not be read " + hung +
             ". Unlock the keyring, then try again.",
         ""},
        {kUserAiProvider, CredentialError::no_entry(), "No AI provider configured.", "No provider configured"},
        {kUserAiApiKey, CredentialError::no_entry(), "No API key configured. Go to Settings to add your API key.",
         "No API key configured"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chat);
        auto failing = std::make_shared<MemoryCredentialStore>();
        Harness fresh(failing);
        ASSERT_EQ(fresh.call("save_api_key", R"({"provider":"openai","key":"sk-old-000000"})").value(), "null");
        failing->fail(Op::get, std::string(c.user), c.error);
        EXPECT_EQ(fresh.call("get_api_key_status").value(),
                  R"({"configured":true,"provider":"openai","masked_key":"sk-old-...0000"})");
        const auto pair = get_api_credentials(*fresh.cache, *failing);
        ASSERT_FALSE(pair);
        EXPECT_EQ(pair.error().text, c.chat);
        EXPECT_EQ(pair.error().kind, c.error.error_kind());
        EXPECT_EQ(fresh.call("get_api_key").error(), c.command.empty() ? c.chat : c.command);
        EXPECT_FALSE(fresh.cache->get());  // the next question reads the keyring again
    }
}

TEST(ApiKeyCacheTest, ChatReadsTheEntriesOnceUntilTheyChange) {
    auto store = std::make_shared<MemoryCredentialStore>();
    Harness h(store);
    ApiKeyCache& cache = *h.cache;

    EXPECT_EQ(get_api_credentials(cache, *store).error().text, "No API key configured. Go to Settings to add your API key.");
    store->put(kCredentialService, kUserAiApiKey, "sk-1");
    EXPECT_EQ(get_api_credentials(cache, *store).error().text, "No AI provider configured.");
    EXPECT_FALSE(cache.get());

    store->put(kCredentialService, kUserAiProvider, "openai");
    auto pair = get_api_credentials(cache, *store);
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->api_key, "sk-1");
    EXPECT_EQ(pair->provider, "openai");

    // Cached: a change behind the cache's back is not seen...
    store->put(kCredentialService, kUserAiApiKey, "sk-2");
    EXPECT_EQ(get_api_credentials(cache, *store)->api_key, "sk-1");
    // ...but every save and delete empties it.
    ASSERT_EQ(h.call("save_api_key", R"({"provider":"anthropic","key":"sk-3"})").value(), "null");
    EXPECT_FALSE(cache.get());
    EXPECT_EQ(get_api_credentials(cache, *store)->api_key, "sk-3");
    ASSERT_EQ(h.call("delete_api_key").value(), "null");
    EXPECT_FALSE(cache.get());
    EXPECT_FALSE(get_api_credentials(cache, *store));

    // A pair read before a save must not be put back after it.
    const auto before = cache.generation();
    cache.clear();
    cache.put_if_unchanged({"stale", "openai"}, before);
    EXPECT_FALSE(cache.get());
}

}  // namespace
}  // namespace vantrel
