#pragma once
// Test builds only: aims the QuickBooks connection at loopback fakes.
//   VANTREL_TEST_QBO_OAUTH_URL        Intuit's consent page and token endpoint (one fake)
//   VANTREL_TEST_QBO_API_URL          the accounting API ("http://127.0.0.1:PORT")
//   VANTREL_TEST_QBO_CALLBACK_PORT    the port the callback listener binds, so that hosts
//                                     running side by side do not collide
//   VANTREL_TEST_QBO_CALLBACK_WAIT_MS the listener's wait

#include <chrono>
#include <cstdint>
#include <cstdlib>

#include "quickbooks/auth.hpp"
#include "quickbooks/api_client.hpp"
#include "quickbooks/tokens.hpp"

namespace vantrel {

inline void aim_quickbooks_at_test_fakes() {
    auto endpoints = qbo_endpoints();
    if (const char* url = std::getenv("VANTREL_TEST_QBO_OAUTH_URL"); url && *url) {
        endpoints.authorize = std::string(url) + "/connect/oauth2";
        endpoints.token = std::string(url) + "/oauth2/v1/tokens/bearer";
    }
    set_qbo_endpoints_for_testing(std::move(endpoints));
    if (const char* url = std::getenv("VANTREL_TEST_QBO_API_URL"); url && *url) set_qbo_api_origin_for_testing(url);
    if (const char* port = std::getenv("VANTREL_TEST_QBO_CALLBACK_PORT"); port && *port)
        set_qbo_callback_port_for_testing(static_cast<std::uint16_t>(std::atoi(port)));
    if (const char* wait = std::getenv("VANTREL_TEST_QBO_CALLBACK_WAIT_MS"); wait && *wait)
        set_qbo_callback_wait_for_testing(std::chrono::milliseconds(std::atoll(wait)));
}

}  // namespace vantrel
