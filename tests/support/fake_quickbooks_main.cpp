// fake-quickbooks: QuickBooks Online's token endpoint and accounting query API on 127.0.0.1, for
// the browser tests. Serves one small company (3 customers, 2 vendors, 10 invoices, 4 bills,
// 1 employee, 2 bank accounts), prints
//   oauth http://127.0.0.1:PORT
//   api http://127.0.0.1:PORT
//   realm ID
//   ready
// and serves until standard input closes. Lines on standard input steer it, each answered "ok":
//   refuse-token   the token endpoint refuses every grant (400 invalid_grant)
//   refuse-api     the API answers every request 401 (a revoked token)
//   serve          both work again

#include <atomic>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "fake_quickbooks.hpp"
#include "fake_server.hpp"

namespace {

using nlohmann::json;
using vantrel::testsupport::FakeQuickBooks;
using vantrel::testsupport::FakeServer;
using vantrel::testsupport::Reply;
using vantrel::testsupport::Request;

std::vector<std::string> people(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < names.size(); ++i)
        out.push_back(json{{"Id", std::to_string(i + 1)}, {"DisplayName", names[i]}, {"Active", true}}.dump());
    return out;
}

// Dated within the last months so that the dashboard has something to show.
std::vector<std::string> documents(int count, const char* party_key, int first_amount) {
    std::vector<std::string> out;
    for (int i = 1; i <= count; ++i) {
        const int amount = first_amount + 25 * i;
        out.push_back(json{{"Id", std::to_string(i)},
                           {"DocNumber", std::to_string(1000 + i)},
                           {"TxnDate", fmt::format("2026-{:02}-15", 1 + i % 11)},
                           {"TotalAmt", amount},
                           {"Balance", 0},
                           {party_key, {{"value", std::to_string(1 + i % 2)}, {"name", "Party"}}},
                           {"Line", json::array({{{"Id", "1"}, {"Amount", amount}, {"DetailType", "SalesItemLineDetail"}}})}}
                          .dump());
    }
    return out;
}

constexpr const char* kRealm = "9130357";
constexpr const char* kAccessToken = "qbo-access-1";

}  // namespace

int main() {
    FakeQuickBooks api;
    api.realm(kRealm);
    api.access_token(kAccessToken);
    api.records("Customer", people({"Bondi Surf Co", "Manly Deli", "Coogee Florist"}));
    api.records("Vendor", people({"Sydney Produce", "Harbour Linen"}));
    api.records("Invoice", documents(10, "CustomerRef", 400));
    api.records("Bill", documents(4, "VendorRef", 150));
    api.records("Employee", {json{{"Id", "1"}, {"DisplayName", "Mia Chen"}, {"GivenName", "Mia"},
                                  {"FamilyName", "Chen"}, {"HireDate", "2024-03-01"}, {"Active", true}}
                                 .dump()});
    api.records("Account", {json{{"Id", "35"}, {"Name", "Business Cheque"}, {"AccountType", "Bank"},
                                 {"CurrentBalance", 12500.5}, {"Active", true}}
                                .dump(),
                            json{{"Id", "36"}, {"Name", "Savings"}, {"AccountType", "Bank"},
                                 {"CurrentBalance", 4000}, {"Active", true}}
                                .dump(),
                            json{{"Id", "80"}, {"Name", "Sales"}, {"AccountType", "Income"}, {"Active", true}}.dump()});

    // The token endpoint grants the one token the API takes, for a code and for a refresh alike;
    // revocation is answered the same way and its body ignored.
    std::atomic<bool> token_refused = false;
    FakeServer oauth([&token_refused](const Request&) {
        if (token_refused) return Reply::json(400, R"({"error":"invalid_grant"})");
        return Reply::json(200, json{{"access_token", kAccessToken},
                                     {"refresh_token", "qbo-refresh-1"},
                                     {"token_type", "bearer"},
                                     {"expires_in", 3600},
                                     {"x_refresh_token_expires_in", 8726400}}
                                    .dump());
    });

    std::printf("oauth %s\napi %s\nrealm %s\nready\n", oauth.base_url().c_str(), api.base_url().c_str(), kRealm);
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "refuse-token") {
            token_refused = true;
        } else if (line == "refuse-api") {
            api.access_token("revoked");
        } else if (line == "serve") {
            token_refused = false;
            api.access_token(kAccessToken);
        } else {
            continue;
        }
        std::printf("ok\n");
        std::fflush(stdout);
    }
    return 0;
}
