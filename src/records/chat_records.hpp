#pragma once
// The chat histories the page sends with each question (the argument `messages`): the analyst's
// and the setup assistant's, one role and one text a message, oldest first.

#include <string>

#include "ipc/record.hpp"

namespace vantrel {

struct ChatMessage {
    std::string role;
    std::string content;
};
VANTREL_RECORD(ChatMessage, VANTREL_FIELD(role), VANTREL_FIELD(content));

struct DorroMessage {
    std::string role;
    std::string content;
};
VANTREL_RECORD(DorroMessage, VANTREL_FIELD(role), VANTREL_FIELD(content));

}  // namespace vantrel
