#pragma once
// Wire pieces of the chat model services for fake servers, and a recorder for the events a
// streaming task sends to the page.
//
//   server.on("POST", "/v1/chat/completions", Reply::sse({openai_delta("Hi"), openai_done()}));
//   server.on("POST", "/v1/messages", Reply::sse({anthropic_delta("Hi"), anthropic_stop()}));
//   server.on("POST", "/api/chat", Reply::ndjson({ollama_piece("Hi"), ollama_done()}));

#include <chrono>
#include <condition_variable>
#include <expected>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fake_server.hpp"
#include "ipc/events.hpp"

namespace vantrel::testsupport {

// ---- OpenAI chat completions (server-sent events) ----------------------------------------------

inline std::string openai_delta(std::string_view text) {
    const nlohmann::json object = {{"id", "chatcmpl-1"},
                                   {"object", "chat.completion.chunk"},
                                   {"choices", {{{"index", 0}, {"delta", {{"content", text}}}, {"finish_reason", nullptr}}}}};
    return sse_event(object.dump());
}
inline std::string openai_done() { return sse_event("[DONE]"); }
inline std::string openai_stream_error(std::string_view message) {
    return sse_event(nlohmann::json{{"error", {{"message", message}, {"type", "server_error"}}}}.dump());
}

// ---- Anthropic messages (server-sent events with event names) -----------------------------------

inline std::string anthropic_start() {
    return sse_event(R"({"type":"message_start","message":{"id":"msg_1","role":"assistant","content":[]}})",
                     "message_start");
}
inline std::string anthropic_delta(std::string_view text) {
    const nlohmann::json object = {
        {"type", "content_block_delta"}, {"index", 0}, {"delta", {{"type", "text_delta"}, {"text", text}}}};
    return sse_event(object.dump(), "content_block_delta");
}
inline std::string anthropic_stop() { return sse_event(R"({"type":"message_stop"})", "message_stop"); }
inline std::string anthropic_stream_error(std::string_view message) {
    const nlohmann::json object = {{"type", "error"}, {"error", {{"type", "overloaded_error"}, {"message", message}}}};
    return sse_event(object.dump(), "error");
}

// ---- local model server (newline-delimited JSON) -------------------------------------------------

inline std::string ollama_piece(std::string_view text) {
    return nlohmann::json{{"model", "llama3:8b"},
                          {"message", {{"role", "assistant"}, {"content", text}}},
                          {"done", false}}
        .dump();
}
inline std::string ollama_done() {
    return R"({"model":"llama3:8b","message":{"role":"assistant","content":""},"done":true,"total_duration":1})";
}
inline std::string ollama_error(std::string_view message) { return nlohmann::json{{"error", message}}.dump(); }

// ---- events ---------------------------------------------------------------------------------------

// Keeps every event; a test waits for the task's last event rather than for time to pass.
class EventRecorder final : public ipc::EventSink {
public:
    using Event = std::pair<std::string, std::string>;  // name, payload JSON

    std::expected<void, std::string> emit(std::string_view event, std::string_view payload_json) override {
        {
            std::lock_guard lock(mutex_);
            events_.emplace_back(std::string(event), std::string(payload_json));
            if (is_terminal(event)) ++terminal_;
        }
        changed_.notify_all();
        return {};
    }

    // Waits until `count` terminal events (done or error) have arrived; false after `limit`.
    bool wait_for_end(std::size_t count = 1, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return terminal_ >= count; });
    }
    // Waits until `count` events of any kind have arrived.
    bool wait_for_events(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return events_.size() >= count; });
    }

    std::vector<Event> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    // The pieces' texts joined: the answer as the page assembles it.
    std::string answer() const {
        std::string out;
        for (const auto& [name, payload] : events())
            if (name == "kavel-stream") out += nlohmann::json::parse(payload).get<std::string>();
        return out;
    }

    static bool is_terminal(std::string_view event) {
        return event == "kavel-stream-done" || event == "kavel-stream-error";
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Event> events_;
    std::size_t terminal_ = 0;
};

}  // namespace vantrel::testsupport
