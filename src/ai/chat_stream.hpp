#pragma once
// The background tasks that stream one analyst answer to the page: from a cloud provider
// (server-sent events) or from the local model server (newline-delimited JSON). Each task reports
// only through events: `kavel-stream` per piece of text, then exactly one of `kavel-stream-done`
// and `kavel-stream-error`.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/chat_records.hpp"

namespace vantrel {

namespace ipc {
class AppHandle;
}
namespace net {
class HttpClient;
}

inline constexpr std::string_view kEventStreamPiece = "kavel-stream";
inline constexpr std::string_view kEventStreamDone = "kavel-stream-done";
inline constexpr std::string_view kEventStreamError = "kavel-stream-error";

inline constexpr std::string_view kOpenAiChatModel = "gpt-4o-mini";
inline constexpr std::string_view kAnthropicChatModel = "claude-sonnet-4-5-20250929";
inline constexpr int kChatMaxTokens = 4096;

// Cuts received bytes into lines. Only the unfinished line is kept, and a line is scanned once,
// so the cost per chunk does not grow with the length of the answer.
class LineBuffer {
public:
    void append(std::string_view chunk) { buffer_.append(chunk); }
    // The next complete line without its line feed; none until one has arrived.
    std::optional<std::string> next_line();
    // Bytes received but not yet handed out as a line.
    std::size_t pending() const;

private:
    std::string buffer_;
    std::size_t start_ = 0;    // first byte not yet handed out
    std::size_t scanned_ = 0;  // bytes from `start_` known to hold no line feed
};

// The bytes as UTF-8, each invalid sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

std::string cloud_chat_request_body(std::string_view provider, const std::string& system_prompt,
                                    const std::vector<ChatMessage>& history);
std::string local_chat_request_body(const std::string& model, const std::string& system_prompt,
                                    const std::vector<ChatMessage>& history);

// Bytes of one answer's body read at most. The request asks for 4,096 tokens, which the providers
// send in well under a megabyte of events; a service that goes on past this is not answering.
inline constexpr std::size_t kChatMaxAnswerBytes = 8u << 20;

// How long a streamed answer may take to connect, and to stay silent once connected, and how many
// bytes of it are read. There is no cap on its time: a long answer that keeps arriving is not cut
// off before its bytes are.
struct ChatStreamLimits {
    std::chrono::milliseconds connect = std::chrono::seconds(30);
    std::chrono::milliseconds idle = std::chrono::seconds(120);
    std::size_t max_answer_bytes = kChatMaxAnswerBytes;
};
ChatStreamLimits chat_stream_limits();
// Tests shorten the silence limit and the answer bound; nothing else calls this.
void set_chat_stream_limits_for_testing(ChatStreamLimits limits);

// Where the local model server listens: "http://127.0.0.1:11434".
std::string local_model_server_url();
// Tests point it at a loopback fake; an empty text restores the default.
void set_local_model_server_url_for_testing(std::string url);

struct CloudChatTask {
    std::string api_key;
    std::string provider;
    std::string system_prompt;
    std::vector<ChatMessage> history;
};

struct LocalChatTask {
    std::string model;
    std::string system_prompt;
    std::vector<ChatMessage> history;
};

void stream_cloud_chat(const ipc::AppHandle& app, CloudChatTask task, net::HttpClient& http);
void stream_local_chat(const ipc::AppHandle& app, LocalChatTask task, net::HttpClient& http);

}  // namespace vantrel
