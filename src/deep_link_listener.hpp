#pragma once
// The listener for opened deep links: every link of an event goes to the page
// as "deep-link-received", after one log line that leaves out the query and
// fragment (they carry the sign-in tokens).

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// The links of one event payload (a JSON array of URL texts), serialised; or
// nothing when any part of the payload is not valid, in which case the whole
// event is dropped.
std::optional<std::vector<std::string>> parse_deep_link_payload(std::string_view payload_json);

// The URL up to, not including, its first "?" or "#".
std::string_view deep_link_log_form(std::string_view url);

using DeepLinkEmit = std::function<void(std::string_view event, std::string_view payload_json)>;

// Writes "Deep link received: {}" and emits the event, link by link in order.
void on_deep_link_opened(std::string_view payload_json, const DeepLinkEmit& emit, std::FILE* log = stderr);

}  // namespace vantrel
