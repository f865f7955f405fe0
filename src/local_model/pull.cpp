#include "local_model/pull.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "ai/chat_stream.hpp"
#include "event_table.hpp"
#include "ipc/events.hpp"
#include "net/http_client.hpp"

namespace vantrel::local_model {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

// A progress line is a few hundred bytes; anything far longer is not the server we expect.
constexpr std::size_t kMaxLineBytes = 1u << 20;
// Bytes of an error reply quoted back.
constexpr std::size_t kMaxErrorBody = 64u << 10;

struct PullFlavour {
    bool alphabetical;
    std::string_view progress_event;
    std::string_view end_event;
    std::optional<std::string_view> error_event;  // sent before failing when the server refuses
    std::string_view refused_text;                // "Pull failed: {}" or "Model download failed: {}"
    net::HttpOptions options;
};

json count_or_null(const json& object, std::string_view key) {
    const auto it = object.find(key);
    if (it == object.end()) return nullptr;
    if (it->is_number_unsigned()) return it->get<std::uint64_t>();
    if (it->is_number_integer() && it->get<std::int64_t>() >= 0) return it->get<std::int64_t>();
    return nullptr;
}

std::string trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n\f\v");
    return std::string(s.substr(first, last - first + 1));
}

std::expected<void, std::string> run_pull(const LocalRuntime& rt, const ipc::AppHandle& app, const std::string& model,
                                          const PullFlavour& flavour) {
    net::HttpRequest request = net::HttpRequest::post(rt.server_url + "/api/pull");
    request.json_body(json{{"name", model}, {"stream", true}}.dump());

    long status = 0;
    std::string error_body;
    LineBuffer lines;
    std::optional<std::string> failure;  // the stream's own failure, which ends the download

    net::StreamHandlers handlers;
    handlers.on_head = [&](const net::HttpResponse& head) {
        status = head.status;
        return true;
    };
    handlers.on_chunk = [&](std::string_view chunk) {
        if (status < 200 || status > 299) {
            error_body.append(chunk.substr(0, kMaxErrorBody - std::min(kMaxErrorBody, error_body.size())));
            return error_body.size() < kMaxErrorBody;
        }
        lines.append(chunk);
        while (auto raw = lines.next_line()) {
            const std::string line = trim(utf8_lossy(*raw));
            if (line.empty() || json::parse(line, nullptr, false).is_discarded()) continue;
            // A line with an error means the server gave up: the model is not there.
            if (auto error = progress_error(line)) {
                failure = fmt::format(fmt::runtime(flavour.refused_text), *error);
                return false;
            }
            (void)app.emit(flavour.progress_event, progress_payload(line, flavour.alphabetical));
        }
        if (lines.pending() > kMaxLineBytes) {
            failure = "Stream error: a progress line exceeds 1 MiB";
            return false;
        }
        return true;
    };

    // Only the local server's own progress is reported as the download's.
    net::HttpOptions options = flavour.options;
    options.same_origin_redirects = true;
    auto result = rt.http->stream(request, handlers, options);
    if (failure) {
        if (flavour.error_event) (void)app.emit(*flavour.error_event, json(*failure).dump());
        return std::unexpected(*failure);
    }
    if (!result) {
        // Whether the head arrived tells a missing reply from a body that broke off.
        if (status == 0) return std::unexpected(fmt::format("Failed to pull model: {}", result.error().message));
        if (status >= 200 && status <= 299)
            return std::unexpected(fmt::format("Stream error: {}", result.error().message));
    }
    if (status < 200 || status > 299) {
        const std::string text = fmt::format(fmt::runtime(flavour.refused_text), utf8_lossy(error_body));
        if (flavour.error_event) (void)app.emit(*flavour.error_event, json(text).dump());
        return std::unexpected(text);
    }
    // A last line without a line feed is not reported.
    (void)app.emit(flavour.end_event, "null");
    return {};
}

}  // namespace

std::string progress_payload(std::string_view line_json, bool alphabetical) {
    const json line = json::parse(line_json, nullptr, false);
    const json empty = json::object();
    const json& object = line.is_object() ? line : empty;
    const auto status_it = object.find("status");
    const std::string status = status_it != object.end() && status_it->is_string() ? status_it->get<std::string>() : "";
    const json completed = count_or_null(object, "completed");
    const json total = count_or_null(object, "total");
    if (alphabetical)
        return fmt::format(R"({{"completed":{},"status":{},"total":{}}})", completed.dump(), json(status).dump(),
                           total.dump());
    return fmt::format(R"({{"status":{},"completed":{},"total":{}}})", json(status).dump(), completed.dump(),
                       total.dump());
}

std::optional<std::string> progress_error(std::string_view line_json) {
    const json line = json::parse(line_json, nullptr, false);
    if (!line.is_object()) return std::nullopt;
    const auto error = line.find("error");
    if (error == line.end() || error->is_null()) return std::nullopt;
    return error->is_string() ? error->get<std::string>() : error->dump();
}

std::expected<void, std::string> pull_ollama_model(const LocalRuntime& rt, const ipc::AppHandle& app,
                                                   const std::string& model) {
    PullFlavour flavour{false, events::kOllamaPullProgress, events::kOllamaPullDone, events::kOllamaPullError,
                        "Pull failed: {}", {}};
    // No cap on the whole download (a large model takes long), but a server that goes silent for
    // ten minutes is not coming back.
    flavour.options.idle_timeout = 600s;
    return run_pull(rt, app, model, flavour);
}

std::expected<void, std::string> download_dorro_model(const LocalRuntime& rt, const ipc::AppHandle& app) {
    PullFlavour flavour{true, events::kDorroDownloadProgress, events::kDorroDownloadComplete, std::nullopt,
                        "Model download failed: {}", {}};
    flavour.options.total_timeout = 600s;
    return run_pull(rt, app, std::string(kDorroModel), flavour);
}

}  // namespace vantrel::local_model
