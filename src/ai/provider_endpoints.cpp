/*
 * Keeps the process-wide provider addresses behind a mutex and words provider errors.
 */
#include "ai/provider_endpoints.hpp"

#include <mutex>
#include <utility>

#include <fmt/format.h>

#include "net/http_client.hpp"

namespace vantrel {
namespace {

std::mutex endpoints_mutex;
AiProviderEndpoints endpoints;

}  // namespace

AiProviderEndpoints ai_provider_endpoints() {
    std::lock_guard lock(endpoints_mutex);
    // The copy is complete before the lock is released, so callers never read strings while they
    // are being replaced.
    return endpoints;
}

void set_ai_provider_endpoints_for_testing(AiProviderEndpoints e) {
    std::lock_guard lock(endpoints_mutex);
    endpoints = std::move(e);
}

std::string provider_error_text(std::string_view provider_label, long status, std::string_view body) {
    return fmt::format("{} error ({}): {}", provider_label, net::http_status_text(status), body);
}

}  // namespace vantrel
