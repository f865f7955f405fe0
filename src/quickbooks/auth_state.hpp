#pragma once

#include <string>

#include "oauth/callback_listener.hpp"
#include "oauth/pending_auth.hpp"

namespace vantrel {

// A QuickBooks authorisation waiting for its callback: the state value and
// the app credentials the code exchange needs.
struct PendingQboAuth {
    std::string state;
    std::string client_id;
    std::string client_secret;
};

// Managed state: empty at start, filled when an authorisation starts, taken
// out by the callback listener. A new start stops the listener still waiting
// (its slot) before it replaces the pending authorisation.
struct QboAuthState {
    oauth::PendingAuthorisation<PendingQboAuth> pending;
    oauth::CallbackSlot listener;
};

}  // namespace vantrel
