#pragma once
// Test builds only: aims the Xero and QuickBooks connections at loopback fakes, the same way in
// every host that tests drive.
//   VANTREL_TEST_XERO_URL             Xero's login, identity and API hosts (one fake)
//   VANTREL_TEST_QBO_OAUTH_URL        Intuit's consent page and token endpoint (one fake)
//   VANTREL_TEST_QBO_API_URL          the QuickBooks accounting API ("http://127.0.0.1:PORT")
//   VANTREL_TEST_{XERO,QBO}_CALLBACK_PORT     the port the callback listener binds, so that hosts
//                                             running side by side do not collide (the redirect
//                                             address the consent page is given still names the
//                                             usual port)
//   VANTREL_TEST_{XERO,QBO}_CALLBACK_WAIT_MS  the listener's wait

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "quickbooks/api_client.hpp"
#include "quickbooks/auth.hpp"
#include "quickbooks/tokens.hpp"
#include "xero/auth.hpp"
#include "xero/tokens.hpp"

namespace vantrel {

namespace test_endpoints {

inline std::optional<std::string> setting(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

inline std::optional<std::uint16_t> port_setting(const char* name) {
    if (auto text = setting(name)) return static_cast<std::uint16_t>(std::atoi(text->c_str()));
    return std::nullopt;
}

inline std::optional<std::chrono::milliseconds> wait_setting(const char* name) {
    if (auto text = setting(name)) return std::chrono::milliseconds(std::atoll(text->c_str()));
    return std::nullopt;
}

}  // namespace test_endpoints

inline void aim_accounting_at_test_fakes() {
    using namespace test_endpoints;
    if (auto url = setting("VANTREL_TEST_XERO_URL")) set_xero_endpoints_for_testing(XeroEndpoints{*url, *url, *url});
    if (auto port = port_setting("VANTREL_TEST_XERO_CALLBACK_PORT")) xero_callback_settings().set_port_for_testing(port);
    if (auto wait = wait_setting("VANTREL_TEST_XERO_CALLBACK_WAIT_MS")) xero_callback_settings().set_wait_for_testing(wait);

    if (auto url = setting("VANTREL_TEST_QBO_OAUTH_URL")) {
        auto endpoints = qbo_endpoints();
        endpoints.authorize = *url + "/connect/oauth2";
        endpoints.token = *url + "/oauth2/v1/tokens/bearer";
        set_qbo_endpoints_for_testing(std::move(endpoints));
    }
    if (auto url = setting("VANTREL_TEST_QBO_API_URL")) set_qbo_api_origin_for_testing(*url);
    if (auto port = port_setting("VANTREL_TEST_QBO_CALLBACK_PORT")) qbo_callback_settings().set_port_for_testing(port);
    if (auto wait = wait_setting("VANTREL_TEST_QBO_CALLBACK_WAIT_MS")) qbo_callback_settings().set_wait_for_testing(wait);
}

}  // namespace vantrel
