#pragma once
// The assistants' conversation records as the page receives them.

#include <optional>
#include <string>

#include "ipc/record.hpp"

namespace vantrel {

// Table `conversations`; `worker_id`, added to the table later, is written before `title`.
struct Conversation {
    std::string id;
    std::optional<std::string> worker_id;
    std::optional<std::string> title;
    std::string created_at;
    std::string updated_at;
};
VANTREL_RECORD(Conversation, VANTREL_FIELD(id), VANTREL_FIELD(worker_id), VANTREL_FIELD(title),
               VANTREL_FIELD(created_at), VANTREL_FIELD(updated_at));

// Table `messages`, every column.
struct Message {
    std::string id;
    std::string conversation_id;
    std::string role;
    std::string content;
    std::optional<std::string> metadata_json;
    std::string created_at;
};
VANTREL_RECORD(Message, VANTREL_FIELD(id), VANTREL_FIELD(conversation_id), VANTREL_FIELD(role),
               VANTREL_FIELD(content), VANTREL_FIELD(metadata_json), VANTREL_FIELD(created_at));

}  // namespace vantrel
