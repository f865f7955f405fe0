#pragma once
// The assistants' conversation records as the page receives them.

#include <optional>
#include <string>

#include "ipc/record.hpp"
#include "records/chat_records.hpp"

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

// Table `messages`, every column: a chat message (`role`, `content`) with its place in a
// conversation.
struct Message {
    std::string id;
    std::string conversation_id;
    ChatMessage said;
    std::optional<std::string> metadata_json;
    std::string created_at;
};
VANTREL_RECORD(Message, VANTREL_FIELD(id), VANTREL_FIELD(conversation_id), VANTREL_EMBED(said),
               VANTREL_FIELD(metadata_json), VANTREL_FIELD(created_at));

}  // namespace vantrel
