#pragma once
// The analyst chat's stored history: one conversation per worker (the newest updated one is the
// worker's current conversation) and its messages. These commands only store and fetch; what goes
// to a model is the page's and the chat request's business.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "records/conversations.hpp"

namespace vantrel {

class DatabaseConnection;

std::expected<Conversation, std::string> get_or_create_conversation(std::string worker_id, DatabaseConnection& db);

std::expected<Message, std::string> save_message(std::string conversation_id, std::string role, std::string content,
                                                 DatabaseConnection& db);

// The `limit` messages after the newest `offset` ones (50 and 0 when absent), oldest first.
std::expected<std::vector<Message>, std::string> get_messages(std::string conversation_id,
                                                              std::optional<std::int64_t> limit,
                                                              std::optional<std::int64_t> offset,
                                                              DatabaseConnection& db);

std::expected<void, std::string> clear_conversation(std::string conversation_id, DatabaseConnection& db);

std::expected<void, std::string> delete_conversation(std::string conversation_id, DatabaseConnection& db);

}  // namespace vantrel
