#pragma once

#include <string>

#include "oauth/callback_listener.hpp"
#include "oauth/pending_auth.hpp"

namespace vantrel {

// A Xero authorisation waiting for its callback: the state value sent to
// Xero and the PKCE verifier that redeems the code.
struct PendingXeroAuth {
    std::string state;
    std::string code_verifier;
};

// Managed state: empty at start, filled when an authorisation starts, taken
// out by the callback listener. A new start stops the listener still waiting
// (its slot) before it replaces the pending authorisation.
struct XeroAuthState {
    oauth::PendingAuthorisation<PendingXeroAuth> pending;
    oauth::CallbackSlot listener;
};

}  // namespace vantrel
