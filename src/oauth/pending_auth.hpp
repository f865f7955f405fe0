#pragma once
// The authorisation a service's connection waits on, between the start that sends the owner to
// the consent page and the redirect (or command) that redeems it: the same for every accounting
// service.

#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "oauth/oauth.hpp"

namespace vantrel::oauth {

// At most one pending authorisation, behind its mutex, held only to replace, test or take it.
// `Pending` carries the `state` value sent to the service.
template <class Pending>
class PendingAuthorisation {
public:
    // A new start drops whatever was pending.
    void replace(Pending pending) {
        std::lock_guard lock(mutex_);
        pending_ = std::move(pending);
    }
    // Takes it out, leaving nothing pending: a redirect uses it up whatever the outcome.
    std::optional<Pending> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(pending_, std::nullopt);
    }
    // Whether `state` is the state of the authorisation now pending.
    bool awaits(std::string_view state) const {
        std::lock_guard lock(mutex_);
        return pending_ && pending_->state == state;
    }

private:
    mutable std::mutex mutex_;
    std::optional<Pending> pending_;
};

// Takes the pending authorisation out for the redirect whose request head is `head`: the
// authorisation its code redeems, or the text the page is told (nothing pending, a refusal, a
// state mismatch; `unredeemed_redirect`).
template <class Pending>
std::expected<Pending, std::string> take_for_redirect(PendingAuthorisation<Pending>& auth, std::string_view head,
                                                      std::optional<std::string_view> code_state,
                                                      std::string_view service) {
    auto pending = auth.take();
    if (!pending) return std::unexpected(std::string("No active auth session found. Try again."));
    // The listener hands over only a redirect with the awaited state, but a new start may have
    // replaced the pending authorisation since: the state is checked against the one taken.
    if (auto told = unredeemed_redirect(head, code_state, pending->state, service))
        return std::unexpected(std::move(*told));
    return std::move(*pending);
}

}  // namespace vantrel::oauth
