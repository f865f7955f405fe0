// verify_api_key: one minimal request to the chosen provider, judged by its status code.

#include <chrono>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "ai/provider_endpoints.hpp"
#include "commands/api_key.hpp"
#include "net/http_client.hpp"

namespace vantrel {
namespace {

// A provider that takes the connection and never answers would otherwise keep the command
// pending for good.
net::HttpOptions verify_options() {
    net::HttpOptions options;
    options.connect_timeout = std::chrono::seconds(10);
    options.total_timeout = std::chrono::seconds(30);
    return options;
}

// An error body past this size is not read (it then counts as unreadable, i.e. empty).
constexpr std::size_t kMaxErrorBody = 1u << 20;

// The request body without any white space, keys in alphabetical order at every level.
std::string request_body(std::string_view model) {
    return fmt::format(R"({{"max_tokens":3,"messages":[{{"content":"Say OK","role":"user"}}],"model":"{}"}})", model);
}

}  // namespace

Result<std::string> verify_api_key(std::string provider, std::string key) {
    return verify_api_key_using(std::move(provider), std::move(key), net::shared_http_client());
}

Result<std::string> verify_api_key_using(std::string provider, std::string key, net::HttpClient& http) {
    const AiProviderEndpoints base = ai_provider_endpoints();
    net::HttpRequest request;
    std::string_view label;
    if (provider == "openai") {
        label = "OpenAI";
        request = net::HttpRequest::post(base.openai + "/v1/chat/completions");
        request.credential_header("Authorization", "Bearer " + key);
        request.json_body(request_body("gpt-4o-mini"));
    } else if (provider == "anthropic") {
        label = "Anthropic";
        request = net::HttpRequest::post(base.anthropic + "/v1/messages");
        request.credential_header("x-api-key", key).header("anthropic-version", "2023-06-01");
        request.json_body(request_body("claude-haiku-4-5-20251001"));
    } else {
        return fail(ErrorKind::refused, fmt::format("Unknown provider: {}", provider));
    }

    // A 2xx answer is judged without its body; any other body is read whole, and a body that
    // breaks off (or is too large to hold) counts as empty.
    std::string body;
    bool body_complete = true;
    long status = 0;
    net::StreamHandlers handlers;
    handlers.on_head = [&status](const net::HttpResponse& head) {
        status = head.status;
        return head.status < 200 || head.status > 299;
    };
    handlers.on_chunk = [&](std::string_view chunk) {
        if (body.size() + chunk.size() > kMaxErrorBody) {
            body_complete = false;
            return false;
        }
        body += chunk;
        return true;
    };
    auto response = http.stream(request, handlers, verify_options());
    if (!response && status == 0) return fail(ErrorKind::outside_service, fmt::format("Network error: {}", response.error().message));
    if (!response || !body_complete) body.clear();

    if (status >= 200 && status <= 299) return fmt::format("{} key verified successfully", label);
    if (status == 429) return fail(ErrorKind::outside_service, "Rate limited. Key is valid but please try again later.");
    return fail(status == 401 ? ErrorKind::refused : ErrorKind::outside_service, provider_error_text(label, status, body));
}

}  // namespace vantrel
