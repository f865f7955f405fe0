#pragma once
// The setup and help assistant, Dorro: one non-streamed chat with the local model server under one
// of two built-in system prompts, and the stored transcript of `dorro_chats`.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "records/chat_records.hpp"
#include "records/conversation_records.hpp"
#include "error.hpp"

namespace vantrel {

class DatabaseConnection;
namespace net {
class HttpClient;
}

// The system prompt of mode "help" or "onboarding" (CR LF line ends); none for any other mode.
const std::string* dorro_system_prompt(std::string_view mode);

// The request body: the model, the system prompt first and then the messages in order, no streaming.
std::string dorro_chat_request_body(const std::string& system_prompt, const std::vector<DorroMessage>& messages);

// Against the server at `server_url`.
Result<std::string> dorro_chat_with(net::HttpClient& http, const std::string& server_url,
                                    const std::vector<DorroMessage>& messages,
                                    const std::string& mode);

Result<std::string> dorro_chat(std::vector<DorroMessage> messages, std::string mode);

Result<std::vector<DorroHistoryEntry>> get_dorro_history(std::string mode, DatabaseConnection& db);

Result<void> save_dorro_message(std::string message, std::string role, std::string mode,
                                DatabaseConnection& db);

}  // namespace vantrel
