#include "ai/chat_stream.hpp"

#include <fmt/format.h>

#include <exception>
#include <mutex>
#include <nlohmann/json.hpp>
#include <utility>

#include "ai/provider_endpoints.hpp"
#include "ipc/events.hpp"
#include "net/http_client.hpp"

namespace vantrel {

namespace {

using nlohmann::json;

// A line longer than this is not an answer piece but a server gone wrong; holding it would let
// the server fill our memory.
constexpr std::size_t kMaxLineBytes = 1u << 20;
// How much of an error body is quoted back to the user.
constexpr std::size_t kMaxErrorBodyBytes = 64u << 10;

std::mutex g_settings_mutex;
ChatStreamLimits g_limits;
std::string g_local_url;

// Emits the task's events and makes sure exactly one terminal event goes out, whatever happens:
// a task that ends without saying how reports an error rather than leaving the page waiting.
class StreamReporter {
public:
    explicit StreamReporter(const ipc::AppHandle& app) : app_(app) {}
    ~StreamReporter() {
        if (!finished_) fail("Stream error: the answer ended unexpectedly");
    }
    StreamReporter(const StreamReporter&) = delete;
    StreamReporter& operator=(const StreamReporter&) = delete;

    // A failed emit is not the task's concern: the page may be gone.
    void piece(const std::string& text) {
        if (!finished_) (void)app_.emit(kEventStreamPiece, json(text).dump());
    }
    void done() {
        if (finished_) return;
        finished_ = true;
        (void)app_.emit(kEventStreamDone, "null");
    }
    void fail(const std::string& message) {
        if (finished_) return;
        finished_ = true;
        (void)app_.emit(kEventStreamError, json(message).dump());
    }
    bool finished() const { return finished_; }

private:
    const ipc::AppHandle& app_;
    bool finished_ = false;
};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim_end(std::string_view s) {
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

std::string_view trim(std::string_view s) {
    s = trim_end(s);
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    return s;
}

const json* member(const json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

const std::string* string_at(const json& root, std::initializer_list<std::string_view> path) {
    const json* at = &root;
    for (auto key : path) {
        at = member(*at, key);
        if (!at) return nullptr;
    }
    return at->is_string() ? at->get_ptr<const std::string*>() : nullptr;
}

bool is_success(long status) { return status >= 200 && status <= 299; }

net::HttpOptions stream_options(const ChatStreamLimits& limits) {
    net::HttpOptions options;
    options.connect_timeout = limits.connect;
    options.idle_timeout = limits.idle;
    options.total_timeout.reset();
    // The request carries the business's figures and the answer is shown as the assistant's: a
    // redirect to another host is refused, so that host neither gets the one nor gives the other.
    options.same_origin_redirects = true;
    return options;
}

// What a line of the answer asks of the task.
enum class LineOutcome { keep_reading, finished };

// Runs one streamed exchange: pieces go out as their lines complete; `on_line` decides what each
// line means. Returns once the task has reported its end.
template <class OnLine, class OnStatusError, class OnConnectFailure>
void run_stream(StreamReporter& out, net::HttpClient& http, const net::HttpRequest& request, OnLine on_line,
                OnStatusError status_error, OnConnectFailure connect_failure) {
    const ChatStreamLimits limits = chat_stream_limits();
    std::optional<long> status;
    std::string error_body;
    LineBuffer lines;
    bool line_too_long = false;
    std::size_t answer_bytes = 0;
    bool answer_too_long = false;

    net::StreamHandlers handlers;
    handlers.on_head = [&](const net::HttpResponse& head) {
        status = head.status;
        return true;
    };
    handlers.on_chunk = [&](std::string_view chunk) {
        if (!is_success(*status)) {
            error_body.append(chunk.substr(0, kMaxErrorBodyBytes - error_body.size()));
            return error_body.size() < kMaxErrorBodyBytes;
        }
        // Read up to the bound and no further: what came before it still counts.
        const std::size_t room = limits.max_answer_bytes - answer_bytes;
        if (chunk.size() > room) {
            chunk = chunk.substr(0, room);
            answer_too_long = true;
        }
        answer_bytes += chunk.size();
        lines.append(chunk);
        while (auto line = lines.next_line()) {
            if (on_line(utf8_lossy(*line)) == LineOutcome::finished) return false;
        }
        if (answer_too_long) return false;
        if (lines.pending() > kMaxLineBytes) {
            line_too_long = true;
            return false;
        }
        return true;
    };

    auto result = http.stream(request, handlers, stream_options(limits));
    if (out.finished()) return;
    if (answer_too_long)
        return out.fail(fmt::format("Stream error: the answer is too long: it was cut off after {}",
                                    net::byte_count_text(limits.max_answer_bytes)));
    if (line_too_long) return out.fail("Stream error: a line of the answer is too long");
    if (!result) {
        if (!status) return out.fail(connect_failure(result.error()));
        // An error body that breaks off is quoted as far as it came.
        if (!is_success(*status)) return out.fail(status_error(*status, error_body));
        return out.fail(fmt::format("Stream error: {}", result.error().message));
    }
    if (!is_success(*status)) return out.fail(status_error(*status, error_body));
    // The body ended without an end marker: what came is the answer; an unfinished line is dropped.
    out.done();
}

}  // namespace

// ---- line buffer and text --------------------------------------------------------------------

std::optional<std::string> LineBuffer::next_line() {
    const auto feed = buffer_.find('\n', start_ + scanned_);
    if (feed == std::string::npos) {
        scanned_ = buffer_.size() - start_;
        // Drop what was handed out once it is most of the buffer, so appends stay cheap.
        if (start_ > 0 && start_ >= buffer_.size() / 2) {
            buffer_.erase(0, start_);
            start_ = 0;
        }
        return std::nullopt;
    }
    std::string line = buffer_.substr(start_, feed - start_);
    start_ = feed + 1;
    scanned_ = 0;
    return line;
}

std::size_t LineBuffer::pending() const { return buffer_.size() - start_; }

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        std::size_t need = 0;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) need = 1;
        else if (c == 0xE0) need = 2, lo = 0xA0;
        else if (c >= 0xE1 && c <= 0xEC) need = 2;
        else if (c == 0xED) need = 2, hi = 0x9F;
        else if (c >= 0xEE && c <= 0xEF) need = 2;
        else if (c == 0xF0) need = 3, lo = 0x90;
        else if (c >= 0xF1 && c <= 0xF3) need = 3;
        else if (c == 0xF4) need = 3, hi = 0x8F;
        std::size_t len = 1;
        bool valid = need > 0;
        // The longest valid prefix of a broken sequence becomes one replacement character.
        for (std::size_t k = 1; valid && k <= need; ++k) {
            if (i + k >= n) { valid = false; break; }
            const unsigned char b = p[i + k];
            const unsigned char min = k == 1 ? lo : 0x80, max = k == 1 ? hi : 0xBF;
            if (b < min || b > max) { valid = false; break; }
            len = k + 1;
        }
        if (valid) {
            out.append(bytes.substr(i, need + 1));
            i += need + 1;
        } else {
            out.append("\xEF\xBF\xBD");
            i += len;
        }
    }
    return out;
}

// ---- requests --------------------------------------------------------------------------------

namespace {
json history_array(const std::vector<ChatMessage>& history) {
    json list = json::array();
    for (const auto& message : history) list.push_back({{"role", message.role}, {"content", message.content}});
    return list;
}
}  // namespace

std::string cloud_chat_request_body(std::string_view provider, const std::string& system_prompt,
                                    const std::vector<ChatMessage>& history) {
    // nlohmann's objects keep their keys sorted, so every body is written in ascending key order.
    if (provider == "openai") {
        json messages = json::array({{{"role", "system"}, {"content", system_prompt}}});
        for (auto& m : history_array(history)) messages.push_back(std::move(m));
        return json{{"model", kOpenAiChatModel}, {"messages", std::move(messages)}, {"max_tokens", kChatMaxTokens},
                    {"stream", true}}
            .dump();
    }
    return json{{"model", kAnthropicChatModel},
                {"max_tokens", kChatMaxTokens},
                {"system", system_prompt},
                {"messages", history_array(history)},
                {"stream", true}}
        .dump();
}

std::string local_chat_request_body(const std::string& model, const std::string& system_prompt,
                                    const std::vector<ChatMessage>& history) {
    json messages = json::array({{{"role", "system"}, {"content", system_prompt}}});
    for (auto& m : history_array(history)) messages.push_back(std::move(m));
    return json{{"model", model}, {"messages", std::move(messages)}, {"stream", true}}.dump();
}

// ---- settings --------------------------------------------------------------------------------

ChatStreamLimits chat_stream_limits() {
    std::lock_guard lock(g_settings_mutex);
    return g_limits;
}

void set_chat_stream_limits_for_testing(ChatStreamLimits limits) {
    std::lock_guard lock(g_settings_mutex);
    g_limits = limits;
}

std::string local_model_server_url() {
    std::lock_guard lock(g_settings_mutex);
    return g_local_url.empty() ? std::string("http://127.0.0.1:11434") : g_local_url;
}

void set_local_model_server_url_for_testing(std::string url) {
    std::lock_guard lock(g_settings_mutex);
    g_local_url = std::move(url);
}

// ---- tasks -----------------------------------------------------------------------------------

void stream_cloud_chat(const ipc::AppHandle& app, CloudChatTask task, net::HttpClient& http) {
    StreamReporter out(app);
    try {
        const bool openai = task.provider == "openai";
        if (!openai && task.provider != "anthropic") return out.fail(fmt::format("Unknown provider: {}", task.provider));
        const std::string_view label = openai ? "OpenAI" : "Anthropic";

        const auto endpoints = ai_provider_endpoints();
        net::HttpRequest request = openai ? net::HttpRequest::post(endpoints.openai + "/v1/chat/completions")
                                          : net::HttpRequest::post(endpoints.anthropic + "/v1/messages");
        if (openai) {
            request.bearer(task.api_key);
        } else {
            request.credential_header("x-api-key", task.api_key);
            request.header("anthropic-version", "2023-06-01");
        }
        request.json_body(cloud_chat_request_body(task.provider, task.system_prompt, task.history));

        auto on_line = [&](const std::string& decoded) {
            const std::string_view line = trim_end(decoded);
            if (line.size() < 6 || !line.starts_with("data: ")) return LineOutcome::keep_reading;
            if (openai && line == "data: [DONE]") {
                out.done();
                return LineOutcome::finished;
            }
            const json object = json::parse(line.substr(6), nullptr, false);
            if (object.is_discarded()) return LineOutcome::keep_reading;
            if (openai) {
                // A failure after the answer began arrives as an error object in the stream.
                if (const json* error = member(object, "error"); error && !error->is_null()) {
                    const std::string* message = string_at(*error, {"message"});
                    out.fail(fmt::format("OpenAI error: {}", message ? *message : error->dump()));
                    return LineOutcome::finished;
                }
                const json* choices = member(object, "choices");
                if (choices && choices->is_array() && !choices->empty()) {
                    if (const std::string* text = string_at((*choices)[0], {"delta", "content"})) out.piece(*text);
                }
                return LineOutcome::keep_reading;
            }
            const std::string* type = string_at(object, {"type"});
            if (!type) return LineOutcome::keep_reading;
            if (*type == "error") {
                const std::string* message = string_at(object, {"error", "message"});
                out.fail(fmt::format("Anthropic error: {}", message ? *message : object.dump()));
                return LineOutcome::finished;
            }
            if (*type == "content_block_delta") {
                if (const std::string* text = string_at(object, {"delta", "text"})) out.piece(*text);
            }
            // The last event of a message: whatever follows it is not part of the answer.
            if (*type == "message_stop") {
                out.done();
                return LineOutcome::finished;
            }
            return LineOutcome::keep_reading;
        };
        auto status_error = [&](long status, const std::string& body) {
            return provider_error_text(label, status, utf8_lossy(body));
        };
        auto connect_failure = [](const net::HttpError& e) { return fmt::format("Network error: {}", e.message); };
        run_stream(out, http, request, on_line, status_error, connect_failure);
    } catch (const std::exception& e) {
        out.fail(fmt::format("Stream error: {}", e.what()));
    }
}

void stream_local_chat(const ipc::AppHandle& app, LocalChatTask task, net::HttpClient& http) {
    StreamReporter out(app);
    try {
        net::HttpRequest request = net::HttpRequest::post(local_model_server_url() + "/api/chat");
        request.json_body(local_chat_request_body(task.model, task.system_prompt, task.history));

        auto on_line = [&](const std::string& decoded) {
            const std::string_view line = trim(decoded);
            if (line.empty()) return LineOutcome::keep_reading;
            const json object = json::parse(line, nullptr, false);
            if (object.is_discarded()) return LineOutcome::keep_reading;
            // The server reports a failure after the answer began as an object with an `error`.
            if (const json* error = member(object, "error"); error && !error->is_null()) {
                out.fail(fmt::format("Ollama error: {}", error->is_string() ? error->get<std::string>() : error->dump()));
                return LineOutcome::finished;
            }
            if (const json* done = member(object, "done"); done && done->is_boolean() && done->get<bool>()) {
                out.done();
                return LineOutcome::finished;
            }
            if (const std::string* text = string_at(object, {"message", "content"}); text && !text->empty())
                out.piece(*text);
            return LineOutcome::keep_reading;
        };
        auto status_error = [](long status, const std::string& body) {
            return fmt::format("Ollama error ({}): {}", net::http_status_text(status), utf8_lossy(body));
        };
        auto connect_failure = [](const net::HttpError& e) {
            if (e.is_connect())
                return std::string(
                    "Ollama is not running. Start it from Settings or run 'ollama serve' in your terminal.");
            return fmt::format("Network error: {}", e.message);
        };
        run_stream(out, http, request, on_line, status_error, connect_failure);
    } catch (const std::exception& e) {
        out.fail(fmt::format("Stream error: {}", e.what()));
    }
}

}  // namespace vantrel
