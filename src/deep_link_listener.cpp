#include "deep_link_listener.hpp"

#include <nlohmann/json.hpp>

#include "event_table.hpp"
#include "ipc/reply.hpp"
#include "web_url.hpp"

namespace vantrel {

std::optional<std::vector<std::string>> parse_deep_link_payload(std::string_view payload_json) {
    // Only whitespace may follow the array; the parser refuses anything else.
    const auto doc = nlohmann::json::parse(payload_json, nullptr, false);
    if (doc.is_discarded() || !doc.is_array()) return std::nullopt;
    std::vector<std::string> urls;
    for (const auto& item : doc) {
        if (!item.is_string()) return std::nullopt;
        auto url = parse_absolute_url(item.get_ref<const std::string&>());
        if (!url) return std::nullopt;
        urls.push_back(std::move(*url));
    }
    return urls;
}

std::string_view deep_link_log_form(std::string_view url) {
    return url.substr(0, url.find_first_of("?#"));
}

void on_deep_link_opened(std::string_view payload_json, const DeepLinkEmit& emit, std::FILE* log) {
    const auto urls = parse_deep_link_payload(payload_json);
    if (!urls) return;
    for (const auto& url : *urls) {
        if (log) {
            const auto shown = deep_link_log_form(url);
            std::fprintf(log, "Deep link received: %.*s\n", static_cast<int>(shown.size()), shown.data());
            std::fflush(log);
        }
        std::string payload;
        append_json_string(payload, url);
        emit(events::kDeepLinkReceived, payload);
    }
}

}  // namespace vantrel
