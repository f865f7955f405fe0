#pragma once
// One message of a conversation as the page and the assistants pass it: who spoke and what was
// said. The chat histories the page sends with each question (the argument `messages`, oldest
// first) and the setup assistant's stored history are lists of it.

#include <string>

#include "ipc/record.hpp"

namespace vantrel {

// `Name` is only what the argument reader calls the record in its texts ("invalid type: null,
// expected struct DorroMessage"); for the page it is one type, ChatMessage.
template <ipc::RecordName Name>
struct RoleMessage {
    std::string role;
    std::string content;
};

template <ipc::RecordName Name>
struct ipc::RecordDecl<RoleMessage<Name>> {
    using R = RoleMessage<Name>;
    static constexpr auto value =
        ipc::record_shown_as<R>(Name.view(), "ChatMessage", VANTREL_FIELD(role), VANTREL_FIELD(content));
};

// The analyst's history.
using ChatMessage = RoleMessage<"ChatMessage">;
// The setup assistant's history, as the page sends it and as `get_dorro_history` answers it
// (`content` being the stored `message` of `dorro_chats`).
using DorroMessage = RoleMessage<"DorroMessage">;
using DorroHistoryEntry = ChatMessage;

}  // namespace vantrel
