// The Xero tokens at rest: sealed under the key in the credential store, rows written in the
// clear by older builds still read (and sealed by the next write), and a lost key or a damaged
// value read as "no tokens", with no token in any text. Runs the bodies in this process against
// the loopback fake.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "credential_test_support.hpp"
#include "database/open.hpp"
#include "fake_xero.hpp"
#include "oauth/token_seal.hpp"
#include "services/clock.hpp"
#include "services/crypto.hpp"
#include "xero/connection.hpp"
#include "xero/tokens.hpp"

namespace vantrel {
namespace {

using credtest::MemoryCredentialStore;
using credtest::Op;
using testsupport::FakeXero;

struct Linked {
    FakeXero xero;
    MemoryCredentialStore keychain;
    std::shared_ptr<DatabaseConnection> db;
    SystemClock clock;

    Linked() {
        set_xero_endpoints_for_testing(XeroEndpoints{xero.base_url(), xero.base_url(), xero.base_url()});
        auto opened = open_database_connection(":memory:");
        if (!opened) throw std::runtime_error(opened.error().chain());
        db = std::make_shared<DatabaseConnection>(std::move(*opened));
    }
    ~Linked() { set_xero_endpoints_for_testing(std::nullopt); }

    std::expected<void, std::string> connect() {
        return store_xero_connection(*db, keychain, clock, XeroTokenResponse{"access-1", "refresh-1", 1800, "Bearer"},
                                     XeroTenant{"tenant-1", "Harbour Cafe", "org-1"});
    }
    void exec(const std::string& sql) {
        auto guard = db->lock();
        if (auto r = guard->connection().execute_batch(sql); !r) throw std::runtime_error(r.error().text());
    }
    std::vector<std::string> column(const std::string& sql) {
        auto guard = db->lock();
        auto r = guard->connection().query_map(sql, [](Row& row) { return row.get<std::string>(0); });
        if (!r) throw std::runtime_error(r.error().text());
        return *r;
    }
    std::expected<std::pair<std::string, std::string>, std::string> load() {
        const auto key = xero_token_key(keychain, WhenMissing::Fail);
        auto guard = db->lock();
        auto tokens = load_xero_tokens(guard->connection(), key);
        if (!tokens) return std::unexpected(std::move(tokens.error()));
        return std::pair{std::move(tokens->access_token), std::move(tokens->tenant_id)};
    }
    std::string refresh_token_sent() {
        auto requests = xero.requests_to("/connect/token");
        return requests.empty() ? "" : FakeXero::form(requests.back().body)["refresh_token"];
    }
};

TEST(XeroTokenSeal, TheStoredColumnsHoldNoTokenAndEveryStepReadsThemBack) {
    Linked l;
    ASSERT_TRUE(l.connect());
    const auto stored = l.column("SELECT access_token || ' ' || refresh_token FROM xero_tokens");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_TRUE(stored[0].starts_with("enc:v1:")) << stored[0];
    EXPECT_NE(stored[0].find(" enc:v1:"), std::string::npos) << stored[0];
    EXPECT_EQ(stored[0].find("access-1"), std::string::npos);
    EXPECT_EQ(stored[0].find("refresh-1"), std::string::npos);
    // The key is 32 random bytes in the credential store, never in the database.
    const auto key = l.keychain.peek(kCredentialService, kUserXeroTokenKey);
    ASSERT_TRUE(key);
    EXPECT_EQ(crypto::base64_decode(*key).value_or("").size(), 32u);
    EXPECT_EQ(stored[0].find(*key), std::string::npos);

    EXPECT_EQ(l.load(), (std::pair<std::string, std::string>{"access-1", "tenant-1"}));

    l.xero.tokens("access-2", "refresh-2", 600);
    EXPECT_EQ(refresh_xero_token(*l.db, l.keychain, l.clock), "access-2");
    EXPECT_EQ(l.refresh_token_sent(), "refresh-1");
    EXPECT_EQ(l.load(), (std::pair<std::string, std::string>{"access-2", "tenant-1"}));
    EXPECT_TRUE(l.column("SELECT refresh_token FROM xero_tokens").at(0).starts_with("enc:v1:"));
    // The refresh sealed with the key it found.
    EXPECT_EQ(l.keychain.peek(kCredentialService, kUserXeroTokenKey), key);

    ASSERT_TRUE(disconnect_xero(*l.db, l.keychain));
    ASSERT_EQ(l.xero.requests_to("/connect/revocation").size(), 1u);
    EXPECT_EQ(FakeXero::form(l.xero.requests_to("/connect/revocation")[0].body)["token"], "refresh-2");
    EXPECT_TRUE(l.column("SELECT access_token FROM xero_tokens").empty());

    // Same key, fresh nonces: the same tokens never give the same text twice.
    ASSERT_TRUE(l.connect());
    const auto again = l.column("SELECT access_token || ' ' || refresh_token FROM xero_tokens");
    EXPECT_NE(again, stored);
}

TEST(XeroTokenSeal, ARowWrittenInTheClearIsReadAndSealedByTheNextWrite) {
    Linked l;
    l.exec(
        "INSERT INTO business (id, name, created_at, updated_at, xero_tenant_id) VALUES ('b1', 'Cafe', 'x', 'x', 't-old');"
        "INSERT INTO xero_tokens (business_id, access_token, refresh_token, expires_at, created_at, updated_at) "
        "VALUES ('b1', 'access-old', 'refresh-old', 'e', 'x', 'x')");
    // Read as it is, with no key anywhere.
    EXPECT_EQ(l.load(), (std::pair<std::string, std::string>{"access-old", "t-old"}));
    EXPECT_FALSE(l.keychain.peek(kCredentialService, kUserXeroTokenKey));

    l.xero.tokens("access-new", "refresh-new", 600);
    EXPECT_EQ(refresh_xero_token(*l.db, l.keychain, l.clock), "access-new");
    EXPECT_EQ(l.refresh_token_sent(), "refresh-old");
    const auto stored = l.column("SELECT access_token || ' ' || refresh_token FROM xero_tokens");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_TRUE(stored[0].starts_with("enc:v1:")) << stored[0];
    EXPECT_EQ(stored[0].find("-new"), std::string::npos);
    EXPECT_EQ(l.load(), (std::pair<std::string, std::string>{"access-new", "t-old"}));

    // A row in the clear is also revoked as it stands.
    l.exec("UPDATE xero_tokens SET refresh_token = 'refresh-plain'");
    ASSERT_TRUE(disconnect_xero(*l.db, l.keychain));
    EXPECT_EQ(FakeXero::form(l.xero.requests_to("/connect/revocation").at(0).body)["token"], "refresh-plain");
}

TEST(XeroTokenSeal, ALostKeyOrADamagedValueReadsAsNoTokens) {
    // Flips one base64 symbol in the middle of a stored value.
    const auto flip = [](const char* column) {
        return std::string("UPDATE xero_tokens SET ") + column + " = substr(" + column + ", 1, 19) || CASE substr(" +
               column + ", 20, 1) WHEN 'A' THEN 'B' ELSE 'A' END || substr(" + column + ", 21)";
    };
    struct Case {
        const char* name;
        std::function<void(Linked&)> spoil;
        const char* refresh_error;
        bool reconnects = true;  // connecting again mends it
    };
    const std::string other_key = crypto::base64_encode(std::string(32, 'k'));
    const std::vector<Case> cases = {
        {"key gone", [](Linked& l) { (void)l.keychain.delete_secret(kCredentialService, kUserXeroTokenKey); },
         "No Xero tokens found: Failed to read Xero token key from keychain: No matching entry found in secure storage"},
        {"another key", [&](Linked& l) { l.keychain.put(kCredentialService, kUserXeroTokenKey, other_key); },
         "No Xero tokens found: Failed to decrypt stored token: authentication failed"},
        {"key not base64", [](Linked& l) { l.keychain.put(kCredentialService, kUserXeroTokenKey, "not a key!"); },
         "No Xero tokens found: Failed to decode Xero token key: Invalid symbol 32, offset 3."},
        {"key too short",
         [](Linked& l) {
             l.keychain.put(kCredentialService, kUserXeroTokenKey, crypto::base64_encode(std::string(16, 'k')));
         },
         "No Xero tokens found: Failed to decode Xero token key: invalid key length"},
        {"keychain locked",
         [](Linked& l) {
             l.keychain.fail(Op::get, std::string(kUserXeroTokenKey), CredentialError::no_storage_access("locked"));
         },
         "No Xero tokens found: Failed to read Xero token key from keychain: Couldn't access platform secure "
         "storage: locked",
         false},
        {"values tampered", [&](Linked& l) { l.exec(flip("access_token") + ";" + flip("refresh_token")); },
         "No Xero tokens found: Failed to decrypt stored token: authentication failed"},
        {"mark alone", [](Linked& l) { l.exec("UPDATE xero_tokens SET access_token = 'enc:v1:', refresh_token = 'enc:v1:'"); },
         "No Xero tokens found: Failed to decrypt stored token: authentication failed"},
        {"mark over bad base64",
         [](Linked& l) { l.exec("UPDATE xero_tokens SET access_token = 'enc:v1:refresh-1', refresh_token = 'enc:v1:refresh-1'"); },
         "No Xero tokens found: Failed to decrypt stored token: authentication failed"},
    };
    for (const auto& c : cases) {
        Linked l;
        ASSERT_TRUE(l.connect()) << c.name;
        c.spoil(l);
        const auto stored = l.column("SELECT access_token || ' ' || refresh_token FROM xero_tokens");

        auto refreshed = refresh_xero_token(*l.db, l.keychain, l.clock);
        ASSERT_FALSE(refreshed) << c.name;
        EXPECT_EQ(refreshed.error(), c.refresh_error) << c.name;
        EXPECT_TRUE(l.xero.requests_to("/connect/token").empty()) << c.name;
        EXPECT_EQ(l.column("SELECT access_token || ' ' || refresh_token FROM xero_tokens"), stored) << c.name;

        auto loaded = l.load();
        ASSERT_FALSE(loaded) << c.name;
        EXPECT_EQ(loaded.error(), "No Xero tokens found — connect to Xero first") << c.name;

        // The link itself still shows, and can still be removed; nothing unreadable is sent.
        EXPECT_TRUE(get_xero_connection_status(*l.db).value_or(std::nullopt)) << c.name;
        ASSERT_TRUE(disconnect_xero(*l.db, l.keychain)) << c.name;
        EXPECT_TRUE(l.xero.requests_to("/connect/revocation").empty()) << c.name;
        EXPECT_TRUE(l.column("SELECT access_token FROM xero_tokens").empty()) << c.name;

        EXPECT_EQ(bool(l.connect()), c.reconnects) << c.name;
        if (c.reconnects) {
            EXPECT_EQ(l.load(), (std::pair<std::string, std::string>{"access-1", "tenant-1"})) << c.name;
        }
    }
}

TEST(XeroTokenSeal, NoKeyToSealWithStoresNothing) {
    for (Op op : {Op::get, Op::set}) {
        Linked l;
        l.keychain.fail(op, std::string(kUserXeroTokenKey), CredentialError::no_storage_access("locked"));
        auto stored = l.connect();
        ASSERT_FALSE(stored);
        EXPECT_EQ(stored.error(), op == Op::get
                                      ? "Failed to read Xero token key from keychain: Couldn't access platform "
                                        "secure storage: locked"
                                      : "Failed to store Xero token key in keychain: Couldn't access platform "
                                        "secure storage: locked");
        EXPECT_TRUE(l.column("SELECT access_token FROM xero_tokens").empty());
        EXPECT_TRUE(l.column("SELECT id FROM business").empty());
    }
    // A row in the clear is not refreshed when its new tokens could not be sealed: the old refresh
    // token stays unspent.
    Linked l;
    l.exec(
        "INSERT INTO business (id, name, created_at, updated_at, xero_tenant_id) VALUES ('b1', 'Cafe', 'x', 'x', 't');"
        "INSERT INTO xero_tokens (business_id, access_token, refresh_token, expires_at, created_at, updated_at) "
        "VALUES ('b1', 'access-old', 'refresh-old', 'e', 'x', 'x')");
    l.keychain.fail(Op::set, std::string(kUserXeroTokenKey), CredentialError::no_storage_access("locked"));
    auto refreshed = refresh_xero_token(*l.db, l.keychain, l.clock);
    ASSERT_FALSE(refreshed);
    EXPECT_EQ(refreshed.error(), "Failed to store Xero token key in keychain: Couldn't access platform secure storage: locked");
    EXPECT_TRUE(l.xero.requests_to("/connect/token").empty());
    EXPECT_EQ(l.column("SELECT refresh_token FROM xero_tokens"), std::vector<std::string>{"refresh-old"});
}

// A stored key that is no key opens nothing, so a writer puts a new one in its place; a reader
// never does, and a key the store failed to hand over is kept whatever its failure says.
TEST(TokenSealKey, AWriterReplacesOnlyAStoredValueThatIsNoKey) {
    const std::string good = crypto::base64_encode(std::string(32, 'k'));
    struct Case {
        const char* name;
        std::string stored;
        std::optional<CredentialError> read_failure;
        WhenMissing when_missing;
        bool replaced;
    };
    const std::vector<Case> cases = {
        {"not base64", "not a key!", std::nullopt, WhenMissing::Make, true},
        {"too short", crypto::base64_encode(std::string(16, 'k')), std::nullopt, WhenMissing::Make, true},
        {"not base64, read only", "not a key!", std::nullopt, WhenMissing::Fail, false},
        {"store locked", good, CredentialError::no_storage_access("locked"), WhenMissing::Make, false},
        {"store failed", good, CredentialError::platform_failure("Failed to decode Xero token key: x"),
         WhenMissing::Make, false},
    };
    for (const auto& c : cases) {
        MemoryCredentialStore keychain;
        keychain.put(kCredentialService, kUserXeroTokenKey, c.stored);
        if (c.read_failure) keychain.fail(Op::get, std::string(kUserXeroTokenKey), *c.read_failure);
        const TokenKey key = sealed_token_key(keychain, kUserXeroTokenKey, "Xero", c.when_missing);
        const auto now_stored = keychain.peek(kCredentialService, kUserXeroTokenKey);
        if (c.replaced) {
            ASSERT_TRUE(key) << c.name << ": " << key.error();
            EXPECT_EQ(key->size(), 32u) << c.name;
            EXPECT_NE(now_stored, c.stored) << c.name;
        } else {
            EXPECT_FALSE(key) << c.name;
            EXPECT_EQ(now_stored, c.stored) << c.name;
        }
    }
}

}  // namespace
}  // namespace vantrel
