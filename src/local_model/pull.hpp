#pragma once
// Model downloads through the local model server: POST /api/pull streams one JSON progress line
// after another, each relayed to the page as an event.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "local_model/runtime.hpp"

namespace vantrel {
namespace ipc {
class AppHandle;
}
}  // namespace vantrel

namespace vantrel::local_model {

// The payload of a progress event, from one line of the server: `status` (empty unless a string),
// `completed` and `total` (null unless non-negative integers). The settings' download writes the
// keys in the order status, completed, total; the assistant's download in alphabetical order.
std::string progress_payload(std::string_view line_json, bool alphabetical);

// The server's `error` text when the line reports a failure.
std::optional<std::string> progress_error(std::string_view line_json);

std::expected<void, std::string> pull_ollama_model(const LocalRuntime& rt, const ipc::AppHandle& app,
                                                   const std::string& model);
std::expected<void, std::string> download_dorro_model(const LocalRuntime& rt, const ipc::AppHandle& app);

}  // namespace vantrel::local_model
