// The credential store: the checks every backend shares, the Secret Service backend against a
// real keyring daemon, and what a run without any keyring answers.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "command_test_support.hpp"
#include "credential_test_support.hpp"

namespace vantrel {
namespace {

using credtest::MemoryCredentialStore;

TEST(CredentialStore, EntriesCheckTheirAttributesButNotTheSecretsSize) {
    MemoryCredentialStore store;
    auto entry = CredentialEntry::open(store, kCredentialService, "long");
    ASSERT_TRUE(entry);
    // Far past the 2,560 UTF-16 bytes another platform's store holds: the Secret Service has no
    // such limit, and a long token pair must not make sign-in fail.
    std::string long_secret(4000, 'a');
    for (int i = 0; i < 700; ++i) long_secret += "😀";
    ASSERT_TRUE(entry->set_password(long_secret));
    EXPECT_EQ(store.peek(kCredentialService, "long"), long_secret);

    EXPECT_EQ(CredentialEntry::open(store, kCredentialService, "").error().text(),
              "Attribute user is invalid: cannot be empty");
    EXPECT_EQ(CredentialEntry::open(store, "", "u").error().text(), "Attribute service is invalid: cannot be empty");
}

TEST(CredentialStore, FailureTextsOfTheStore) {
    EXPECT_EQ(CredentialError::no_entry().text(), "No matching entry found in secure storage");
    EXPECT_TRUE(CredentialError::no_entry().is_no_entry());
    EXPECT_EQ(CredentialError::platform_failure("x").text(), "Platform secure storage failure: x");
    EXPECT_EQ(CredentialError::no_storage_access("x").text(), "Couldn't access platform secure storage: x");
    EXPECT_EQ(CredentialError::invalid("user", "y").text(), "Attribute user is invalid: y");
    EXPECT_EQ(CredentialError::bad_encoding().text(), "Data is not UTF-8 encoded");
    EXPECT_EQ(CredentialError::ambiguous(2, "a, b").text(), "Entry is matched by 2 credentials: a, b");
    EXPECT_FALSE(CredentialError::no_storage_access("x").is_no_entry());
}

TEST(SecretServiceStore, SetGetReplaceDeleteAgainstTheKeyring) {
    VANTREL_REQUIRE_KEYRING(store);
    auto entry = CredentialEntry::open(store, kCredentialService, "round_trip");
    ASSERT_TRUE(entry);
    (void)entry->delete_credential();

    auto missing = entry->get_password();
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().is_no_entry()) << missing.error().text();

    const std::string secret = " sk-ünïcødé \"quoted\" 😀 ";
    ASSERT_TRUE(entry->set_password(secret));
    EXPECT_EQ(entry->get_password().value(), secret);
    ASSERT_TRUE(entry->set_password("second"));
    EXPECT_EQ(entry->get_password().value(), "second");
    ASSERT_TRUE(entry->set_password(""));
    EXPECT_EQ(entry->get_password().value(), "");
    // A long token pair (64 KiB, with characters outside the basic plane) goes through the daemon whole.
    std::string long_secret;
    while (long_secret.size() < 64 * 1024) long_secret += "eyJhbGciOiJIUzI1NiJ9.😀ü.";
    ASSERT_TRUE(entry->set_password(long_secret));
    EXPECT_EQ(entry->get_password().value(), long_secret);

    // Another user of the same service is another entry.
    auto other = CredentialEntry::open(store, kCredentialService, "round_trip_other");
    EXPECT_TRUE(other->get_password().error().is_no_entry());

    EXPECT_TRUE(entry->delete_credential());
    auto again = entry->delete_credential();
    ASSERT_FALSE(again);
    EXPECT_TRUE(again.error().is_no_entry());
    EXPECT_TRUE(entry->get_password().error().is_no_entry());
}

// Run in a fresh process whose session bus leads nowhere: every credential command answers with
// the store's text instead of crashing or reporting a missing entry as success.
void run_without_keyring() {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vantrel-test-bus", 1);
    cmdtest::Harness h(make_secret_service_credential_store());
    const auto show = [](const char* name, const std::expected<std::string, std::string>& r) {
        std::fprintf(stderr, "%s: %s\n", name, r ? r->c_str() : r.error().c_str());
    };
    show("get_auth_tokens", h.call("get_auth_tokens"));
    show("store_auth_tokens", h.call("store_auth_tokens", R"({"accessToken":"a","refreshToken":"r"})"));
    show("delete_auth_tokens", h.call("delete_auth_tokens"));
    show("save_api_key", h.call("save_api_key", R"({"provider":"openai","key":"sk-123456789012"})"));
    show("get_api_key", h.call("get_api_key"));
    show("delete_api_key", h.call("delete_api_key"));
    show("get_api_key_status", h.call("get_api_key_status"));
    std::fflush(stderr);
    std::exit(0);
}

TEST(SecretServiceStore, WithoutAKeyringCommandsAnswerTheStoreText) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string no_access = "Couldn't access platform secure storage: [^\n]+";
    EXPECT_EXIT(run_without_keyring(), ::testing::ExitedWithCode(0),
                "get_auth_tokens: Failed to read auth tokens: " + no_access + "\n"
                "store_auth_tokens: Failed to store auth tokens: " + no_access + "\n"
                "delete_auth_tokens: Failed to delete auth tokens: " + no_access + "\n"
                "save_api_key: Failed to store API key: " + no_access + "\n"
                "get_api_key: The keyring did not answer, so the API key could not be read [(]" + no_access +
                    "[)]. Unlock the keyring, then try again.\n"
                "delete_api_key: Failed to delete API key: " + no_access + "\n"
                "get_api_key_status: [{]\"configured\":false,\"provider\":null,\"masked_key\":null[}]\n");
}

// Run in a fresh process whose session bus takes the connection and never answers, as a keyring
// daemon that has hung looks to its callers: each call gives up at its own time-out with the
// store's text.
void run_with_a_silent_bus() {
    char folder[] = "/tmp/vantrel-silent-bus-XXXXXX";
    if (!::mkdtemp(folder)) std::exit(2);
    const std::string path = std::string(folder) + "/bus";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    // Connections wait in the backlog: accepted by nobody, answered by nobody.
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 16) != 0)
        std::exit(2);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + path).c_str(), 1);
    auto store = make_secret_service_credential_store(std::chrono::milliseconds(300));
    const auto show = [](const char* name, const auto& r) {
        std::fprintf(stderr, "%s: %s\n", name, r ? "answered" : r.error().text().c_str());
    };
    show("get", store->get_secret(kCredentialService, "probe"));
    show("set", store->set_secret(kCredentialService, "probe", "secret"));
    show("delete", store->without_prompts().delete_secret(kCredentialService, "probe"));
    std::fflush(stderr);
    ::unlink(path.c_str());
    ::rmdir(folder);
    std::exit(0);
}

TEST(SecretServiceStore, AStoreThatNeverAnswersFailsEachCallAtItsTimeOut) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string late = "Couldn't access platform secure storage: the keyring did not answer within 300 ms\n";
    EXPECT_EXIT(run_with_a_silent_bus(), ::testing::ExitedWithCode(0), "get: " + late + "set: " + late + "delete: " + late);
}

}  // namespace
}  // namespace vantrel
