#pragma once
// Where the AI providers' APIs are reached, shared by the chat stream and the key check.

#include <string>

namespace vantrel {

// Scheme, host and port, without a trailing slash.
struct AiProviderEndpoints {
    std::string openai = "https://api.openai.com";
    std::string anthropic = "https://api.anthropic.com";
};
AiProviderEndpoints ai_provider_endpoints();
// Tests point the providers at loopback fakes; nothing else calls this.
void set_ai_provider_endpoints_for_testing(AiProviderEndpoints endpoints);

}  // namespace vantrel
