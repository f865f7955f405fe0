// The sign-in token pair in the credential store.

#include <gtest/gtest.h>

#include "command_test_support.hpp"
#include "commands/auth.hpp"
#include "credential_test_support.hpp"

namespace vantrel {
namespace {

using cmdtest::Harness;
using credtest::MemoryCredentialStore;
using credtest::Op;

// Folds a result into one string, so that the table below can hold pairs and refusals side by
// side. A pair is written back with access_token first, whatever order it was read in.
std::string parsed(std::string_view text) {
    auto r = parse_auth_tokens(text);
    return r ? ipc::write_reply(*r) : "error: " + r.error();
}

TEST(AuthTokensText, ReadsObjectsAndPairsAndRefusesTheRest) {
    // A known field given twice is refused, while an unknown one may repeat. Refusals name the
    // type found but not its value, so the text "secret-token" does not turn up in its own error.
    // Positions count from one: the stray x follows a 40-character object and a space, hence
    // column 42. Empty input reports column 0.
    const struct {
        std::string text, expected;
    } cases[] = {
        {R"({"access_token":"a","refresh_token":"r"})", R"({"access_token":"a","refresh_token":"r"})"},
        {R"({"refresh_token":"r","access_token":"a"})", R"({"access_token":"a","refresh_token":"r"})"},
        {R"({"access_token":"a","user":{"id":1},"refresh_token":"r"})", R"({"access_token":"a","refresh_token":"r"})"},
        {R"({"access_token":"a","refresh_token":"r","user":1,"user":2})", R"({"access_token":"a","refresh_token":"r"})"},
        {" \n[\"a\",\"r\"]\t ", R"({"access_token":"a","refresh_token":"r"})"},
        {R"({"access_token":"","refresh_token":""})", R"({"access_token":"","refresh_token":""})"},
        {R"({"access_token":"a"})", "error: missing field `refresh_token`"},
        {R"({"access_token":"a","access_token":"b","refresh_token":"r"})", "error: duplicate field `access_token`"},
        {R"({"access_token":5,"refresh_token":"r"})", "error: invalid type: integer, expected a string"},
        {R"(["a"])", "error: invalid length 1, expected struct AuthTokens with 2 elements"},
        {R"(["a","r","x"])", "error: invalid length 3, expected struct AuthTokens with 2 elements"},
        {R"(["a",null])", "error: invalid type: null, expected a string"},
        {R"("secret-token")", "error: invalid type: string, expected struct AuthTokens"},
        {R"({"access_token":"a","refresh_token":"r"} x)", "error: invalid JSON at line 1 column 42"},
        {"{\"access_token\":\"a\",\n\"refresh_token\":", "error: invalid JSON at line 2 column 16"},
        {"", "error: invalid JSON at line 1 column 0"},
    };
    for (const auto& c : cases) EXPECT_EQ(parsed(c.text), c.expected) << c.text;
}

class AuthTokenCommands : public ::testing::Test {
protected:
    // Runs against whichever store the harness holds. The steps build on each other: the store
    // must have no pair at the start, each read expects what the step before left, and the last
    // delete leaves nothing behind.
    void run_round_trips(Harness& h) {
        EXPECT_EQ(h.call("get_auth_tokens").value(), "null");
        EXPECT_EQ(h.call("delete_auth_tokens").value(), "null");

        // Arguments arrive under camelCase keys, but the stored text and the reply use snake_case.
        EXPECT_EQ(h.call("store_auth_tokens", R"({"accessToken":"eyJ.h\"q\".sig é","refreshToken":"r-1"})").value(),
                  "null");
        EXPECT_EQ(h.call("get_auth_tokens").value(), R"({"access_token":"eyJ.h\"q\".sig é","refresh_token":"r-1"})");
        // Reads the store directly, to pin the text kept there and not just the reply made from
        // it.
        EXPECT_EQ(h.store->get_secret(kCredentialService, kUserSupabaseTokens).value(),
                  R"({"access_token":"eyJ.h\"q\".sig é","refresh_token":"r-1"})");

        // Two empty tokens are still a stored pair, distinct from the null that means no pair.
        EXPECT_EQ(h.call("store_auth_tokens", R"({"accessToken":"","refreshToken":""})").value(), "null");
        EXPECT_EQ(h.call("get_auth_tokens").value(), R"({"access_token":"","refresh_token":""})");

        // Clearing the local data leaves the sign-in alone.
        EXPECT_EQ(h.call("sign_out_clear_all_data").value(), "null");
        EXPECT_EQ(h.call("get_auth_tokens").value(), R"({"access_token":"","refresh_token":""})");

        // What another writer left: a pair as an array reads back; a broken text is reported.
        ASSERT_TRUE(h.store->set_secret(kCredentialService, kUserSupabaseTokens, R"(["a","r"])"));
        EXPECT_EQ(h.call("get_auth_tokens").value(), R"({"access_token":"a","refresh_token":"r"})");
        ASSERT_TRUE(h.store->set_secret(kCredentialService, kUserSupabaseTokens, R"({"access_token":"a"})"));
        EXPECT_EQ(h.call("get_auth_tokens").error(), "Deserialize error: missing field `refresh_token`");

        EXPECT_EQ(h.call("delete_auth_tokens").value(), "null");
        // Deleting a pair that is already gone is no error.
        EXPECT_EQ(h.call("delete_auth_tokens").value(), "null");
        EXPECT_EQ(h.call("get_auth_tokens").value(), "null");
    }
};

TEST_F(AuthTokenCommands, RoundTripsAgainstTheKeyring) {
    VANTREL_REQUIRE_KEYRING(store);
    // The shared_ptr is built with an empty owner, so it points at the store without deleting it.
    // The store is named before the harness and must outlive it.
    Harness h(std::shared_ptr<CredentialStore>(std::shared_ptr<void>(), &store));
    // A pair left by an earlier run would break the first expectation of the round trips. A failed
    // ASSERT in there returns from that method alone, so the second clean-up below still runs.
    credtest::forget_app_entries(store);
    run_round_trips(h);
    credtest::forget_app_entries(store);
}

TEST_F(AuthTokenCommands, RoundTripsInMemory) {
    Harness h(std::make_shared<MemoryCredentialStore>());
    run_round_trips(h);
}

// A token with many claims makes a pair of several kilobytes; it is stored and read back whole.
TEST(AuthTokenCommandsLong, ALongPairIsStoredWhole) {
    Harness h(std::make_shared<MemoryCredentialStore>());
    // Together with its keys and quotes the stored text passes 6000 bytes, so a store that cut it
    // short would show in the comparison.
    const std::string long_token(6000, 'x');
    ASSERT_EQ(h.call("store_auth_tokens", R"({"accessToken":")" + long_token + R"(","refreshToken":"r2"})").value(), "null");
    EXPECT_EQ(h.call("get_auth_tokens").value(), R"({"access_token":")" + long_token + R"(","refresh_token":"r2"})");
}

TEST(AuthTokenFailures, StoreFailuresKeepTheEarlierPair) {
    auto store = std::make_shared<MemoryCredentialStore>();
    Harness h(store);
    ASSERT_EQ(h.call("store_auth_tokens", R"({"accessToken":"a1","refreshToken":"r1"})").value(), "null");

    const auto boom = CredentialError::platform_failure("boom");
    // The failure is set for one operation on one entry, so each command below meets its own and
    // adds its own prefix.
    store->fail(Op::set, std::string(kUserSupabaseTokens), boom);
    EXPECT_EQ(h.call("store_auth_tokens", R"({"accessToken":"a2","refreshToken":"r2"})").error(),
              "Failed to store auth tokens: Platform secure storage failure: boom");
    store->fail(Op::get, std::string(kUserSupabaseTokens), boom);
    EXPECT_EQ(h.call("get_auth_tokens").error(), "Failed to read auth tokens: Platform secure storage failure: boom");
    store->fail(Op::remove, std::string(kUserSupabaseTokens), boom);
    EXPECT_EQ(h.call("delete_auth_tokens").error(), "Failed to delete auth tokens: Platform secure storage failure: boom");
    // Looks into the store without the read command, which was just told to fail. The refused
    // write left a1 and r1 in place, and the refused delete removed nothing.
    EXPECT_EQ(store->peek(kCredentialService, kUserSupabaseTokens), R"({"access_token":"a1","refresh_token":"r1"})");
}

TEST(AuthTokenFailures, ArgumentsAreReadInOrder) {
    Harness h(std::make_shared<MemoryCredentialStore>());
    // The object lacks accessToken, so that key is the one reported. In the next call accessToken
    // is there, and refresh_token does not count as refreshToken.
    EXPECT_EQ(h.call("store_auth_tokens", R"({"refreshToken":"r"})").error(),
              "invalid args `accessToken` for command `store_auth_tokens`: command store_auth_tokens missing required "
              "key accessToken");
    EXPECT_EQ(h.call("store_auth_tokens", R"({"accessToken":"a","refresh_token":"r"})").error(),
              "invalid args `refreshToken` for command `store_auth_tokens`: command store_auth_tokens missing "
              "required key refreshToken");
    // Commands without arguments ignore whatever is passed.
    EXPECT_EQ(h.call("get_auth_tokens", R"({"x":1})").value(), "null");
}

}  // namespace
}  // namespace vantrel
