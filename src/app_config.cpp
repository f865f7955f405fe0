#include "app_config.hpp"

namespace vantrel::config {

std::string content_security_policy() {
    std::string connect =
        "connect-src 'self' https://api.anthropic.com https://api.openai.com https://api.xero.com "
        "https://identity.xero.com https://*.supabase.co https://*.supabase.in wss://*.supabase.co "
        "http://localhost:11434";
#ifdef VANTREL_TEST_ORIGINS
    // Browser-test builds talk to fake services on the loopback interface.
    connect += " http://127.0.0.1:* ws://127.0.0.1:*";
#endif
    return "default-src 'self'; script-src 'self' 'unsafe-inline'; style-src 'self' 'unsafe-inline'; " + connect +
           "; img-src 'self' data: blob:; font-src 'self' data:";
}

bool web_automation_allowed() {
#ifdef VANTREL_TEST_ORIGINS
    return true;
#else
    return false;
#endif
}

}  // namespace vantrel::config
