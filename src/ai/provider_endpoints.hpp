#pragma once
// Where the AI providers' APIs are reached, shared by the chat stream and the key check.

#include <string>
#include <string_view>

namespace vantrel {

// Scheme, host and port, without a trailing slash.
struct AiProviderEndpoints {
    std::string openai = "https://api.openai.com";
    std::string anthropic = "https://api.anthropic.com";
};
AiProviderEndpoints ai_provider_endpoints();
// Tests point the providers at loopback fakes; nothing else calls this.
void set_ai_provider_endpoints_for_testing(AiProviderEndpoints endpoints);

// A provider's answer outside 200-299, for the chat and the key check alike: "OpenAI error
// (401 Unauthorized): " and the body as the provider sent it. A refused key is told this way
// too, so that the owner sees which provider refused it and what it said.
std::string provider_error_text(std::string_view provider_label, long status, std::string_view body);

}  // namespace vantrel
