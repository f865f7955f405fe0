#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace vantrel {

// A QuickBooks authorisation waiting for its callback: the state value and
// the app credentials the code exchange needs.
struct PendingQboAuth {
    std::string state;
    std::string client_id;
    std::string client_secret;
};

// Managed state: empty at start, filled when an authorisation starts, taken
// out by the callback listener.
struct QboAuthState {
    std::mutex mutex;
    std::optional<PendingQboAuth> pending;
};

}  // namespace vantrel
