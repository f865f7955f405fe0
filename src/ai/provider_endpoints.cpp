#include "ai/provider_endpoints.hpp"

#include <mutex>
#include <utility>

namespace vantrel {
namespace {

std::mutex endpoints_mutex;
AiProviderEndpoints endpoints;

}  // namespace

AiProviderEndpoints ai_provider_endpoints() {
    std::lock_guard lock(endpoints_mutex);
    return endpoints;
}

void set_ai_provider_endpoints_for_testing(AiProviderEndpoints e) {
    std::lock_guard lock(endpoints_mutex);
    endpoints = std::move(e);
}

}  // namespace vantrel
