// Storing an accounting link: one service linked at a time, the other's tokens, link columns and
// credential entries removed together with the new link coming in, and nothing changed when the
// store fails half-way. Runs the store in this process on an in-memory database.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "credential_test_support.hpp"
#include "database/open.hpp"
#include "oauth/token_grant.hpp"
#include "quickbooks/tokens.hpp"
#include "services/clock.hpp"
#include "xero/tokens.hpp"

namespace vantrel {
namespace {

using credtest::MemoryCredentialStore;

enum class Service { xero, qbo };

struct Store {
    MemoryCredentialStore keychain;
    std::shared_ptr<DatabaseConnection> db;
    SystemClock clock;

    Store() {
        auto opened = open_database_connection(":memory:");
        if (!opened) throw std::runtime_error(opened.error().chain());
        db = std::make_shared<DatabaseConnection>(std::move(*opened));
    }
    std::expected<void, std::string> link(Service service, long long expires_in = 1800) {
        if (service == Service::xero)
            return store_xero_connection(*db, keychain, clock, XeroTokenResponse{"xa", "xr", expires_in, "Bearer"},
                                         XeroTenant{"tenant-1", "Harbour Cafe", "org-1"});
        return store_qbo_connection(*db, keychain, clock,
                                    {"realm-1", QboTokenResponse{"qa", "qr", expires_in, "bearer"},
                                     {"client-1", "secret-1"}, "Harbour Cafe Pty Ltd"});
    }
    void exec(const std::string& sql) {
        auto guard = db->lock();
        if (auto r = guard->connection().execute_batch(sql); !r) throw std::runtime_error(r.error().text());
    }
    // "<xero rows>/<qbo rows> <xero columns> <qbo columns> <qbo app credentials>", one line per business.
    std::string state() {
        auto guard = db->lock();
        auto rows = guard->connection().query_map(
            "SELECT (SELECT count(*) FROM xero_tokens) || '/' || (SELECT count(*) FROM quickbooks_tokens) || ' ' || "
            "ifnull(xero_tenant_id, '-') || ',' || ifnull(xero_organization_id, '-') || ',' || "
            "iif(xero_connected_at IS NULL, '-', 'at') || ' ' || ifnull(qb_realm_id, '-') || ',' || "
            "ifnull(qb_company_name, '-') || ',' || iif(qb_connected_at IS NULL, '-', 'at') FROM business",
            [](Row& row) { return row.get<std::string>(0); });
        if (!rows) throw std::runtime_error(rows.error().text());
        std::string out;
        for (const auto& row : *rows) out += row;
        const auto id = keychain.peek(kCredentialService, kUserQboClientId);
        const auto secret = keychain.peek(kCredentialService, kUserQboClientSecret);
        return out + " " + id.value_or("-") + "," + secret.value_or("-");
    }
};

constexpr const char* kXeroLinked = "1/0 tenant-1,org-1,at -,-,- -,-";
constexpr const char* kQboLinked = "0/1 -,-,- realm-1,Harbour Cafe Pty Ltd,at client-1,secret-1";

TEST(AccountingLink, StoringOneLinkRemovesTheOtherOrNothingAtAll) {
    struct Case {
        const char* name;
        Service first;
        Service second;
        const char* refuse;  // a trigger that makes the second store's last statement fail, or none
        std::string error;
        std::string after;
    };
    const char* refuse_xero =
        "CREATE TRIGGER refuse BEFORE UPDATE OF xero_tenant_id ON business WHEN NEW.xero_tenant_id IS NOT NULL "
        "BEGIN SELECT RAISE(ABORT, 'disk is full'); END;";
    const char* refuse_qbo =
        "CREATE TRIGGER refuse BEFORE UPDATE OF qb_realm_id ON business WHEN NEW.qb_realm_id IS NOT NULL "
        "BEGIN SELECT RAISE(ABORT, 'disk is full'); END;";
    const std::vector<Case> cases = {
        {"xero replaces quickbooks", Service::qbo, Service::xero, nullptr, "", "1/0 tenant-1,org-1,at -,-,- -,-"},
        {"quickbooks replaces xero", Service::xero, Service::qbo, nullptr, "", kQboLinked},
        {"xero again replaces its row", Service::xero, Service::xero, nullptr, "", kXeroLinked},
        {"a failed xero store keeps quickbooks", Service::qbo, Service::xero, refuse_xero, "disk is full", kQboLinked},
        {"a failed quickbooks store keeps xero", Service::xero, Service::qbo, refuse_qbo, "disk is full", kXeroLinked},
    };
    for (const auto& c : cases) {
        Store s;
        ASSERT_TRUE(s.link(c.first)) << c.name;
        if (c.refuse) s.exec(c.refuse);
        auto stored = s.link(c.second);
        EXPECT_EQ(stored ? "" : stored.error(), c.error) << c.name;
        EXPECT_EQ(s.state(), c.after) << c.name;
    }
}

TEST(AccountingLink, AnAnswerWithoutALifetimeIsNotStored) {
    for (Service service : {Service::xero, Service::qbo}) {
        for (long long expires_in : {0LL, -1LL, 366LL * 24 * 3600 + 1}) {
            Store s;
            auto stored = s.link(service, expires_in);
            ASSERT_FALSE(stored);
            EXPECT_EQ(stored.error(), "Failed to parse token response: expires_in of " + std::to_string(expires_in) +
                                          " seconds is outside 1 to 31622400");
            EXPECT_EQ(s.state(), " -,-");
        }
    }
}

// A token is printable ASCII without spaces, whichever of the pair it is: one of blanks (of any
// width, or none) is refused as a blank one, a control character as such, and any other character
// a bearer token cannot hold as that.
TEST(AccountingLink, ATokenThatIsNoTokenIsRefused) {
    const std::string outside = "the access token holds a space or a character outside printable ASCII";
    const struct {
        std::string access, refresh;
        std::optional<std::string> fault;
    } cases[] = {
        {"a", "r", std::nullopt},
        {"eyJ.a-b_c~d+e/f=", "!#$%&'()*,:;<>?@[]^`{|}\"", std::nullopt},
        {"", "r", "the access token is empty"},
        {"   ", "r", "the access token is blank"},
        {"a", " ", "the refresh token is blank"},
        {"a", "\xC2\xA0", "the refresh token is blank"},           // a no-break space
        {"\xE2\x80\x8B", "r", "the access token is blank"},        // a zero-width space
        {"\xE2\x80\xA8", "r", "the access token is blank"},        // a line separator
        {" \xE3\x80\x80\xEF\xBB\xBF ", "r", "the access token is blank"},  // an ideographic space, a BOM
        {"a b", "r", outside},
        {" a ", "r", outside},
        {"a\xC2\xA0", "r", outside},
        {"a\xE2\x80\x8B", "r", outside},
        {"a", "eyJ.\xC3\xA9", "the refresh token holds a space or a character outside printable ASCII"},
        {"\xF0\x9F\x98\x80", "r", outside},
        {"a\xFF", "r", outside},
        {"a\tb", "r", "the access token holds a control character"},
        {"\t", "r", "the access token holds a control character"},
        {"a", "r\r\nX-Other: 1", "the refresh token holds a control character"},
        {"a", std::string("r\0s", 3), "the refresh token holds a control character"},
        {"a\x7F", "r", "the access token holds a control character"},
        {"a\xC2\x85", "r", "the access token holds a control character"},  // NEL, a C1 control
        {"a\xC2\x9F", "r", "the access token holds a control character"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(oauth::token_answer_fault(c.access, c.refresh, 1800), c.fault) << c.access << "|" << c.refresh;
}

}  // namespace
}  // namespace vantrel
