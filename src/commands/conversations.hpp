#pragma once
// The analyst chat's stored history: one conversation per worker (the newest updated one is the
// worker's current conversation) and its messages. These commands only store and fetch; what goes
// to a model is the page's and the chat request's business.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "records/conversation_records.hpp"
#include "error.hpp"

namespace vantrel {

class DatabaseConnection;

Result<Conversation> get_or_create_conversation(std::string worker_id, DatabaseConnection& db);

Result<Message> save_message(std::string conversation_id, std::string role, std::string content,
                             DatabaseConnection& db);

// The `limit` messages after the newest `offset` ones (50 and 0 when absent), oldest first.
Result<std::vector<Message>> get_messages(std::string conversation_id,
                                          std::optional<std::int64_t> limit,
                                          std::optional<std::int64_t> offset,
                                          DatabaseConnection& db);

Result<void> clear_conversation(std::string conversation_id, DatabaseConnection& db);

Result<void> delete_conversation(std::string conversation_id, DatabaseConnection& db);

}  // namespace vantrel
