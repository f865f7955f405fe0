/*
 * Turns a credential entry into raw key bytes in one pass of open, read and decode, going on to
 * generate and save only when the read finds no entry and the caller allows making one.
 */
#include "services/keychain_key.hpp"

#include <mutex>

#include "services/crypto.hpp"

namespace vantrel {

namespace {
// Two tasks that find no secret at once must not each store one of their own.
std::mutex g_make_mutex;
}  // namespace

std::expected<std::string, KeychainKeyError> keychain_key(CredentialStore& store, std::string_view service,
                                                          std::string_view user, std::size_t size,
                                                          WhenMissing when_missing) {
    auto entry = CredentialEntry::open(store, service, user);
    if (!entry) return std::unexpected(KeychainKeyError{KeychainKeyStep::Open, entry.error().text()});
    // Taken before the read and held until return, so a second maker waits and then reads the
    // first one's secret. Fail never writes, so it does not wait.
    std::unique_lock lock(g_make_mutex, std::defer_lock);
    if (when_missing == WhenMissing::Make) lock.lock();
    auto stored = entry->get_password();
    if (stored) {
        auto decoded = crypto::base64_decode(*stored);
        if (!decoded) return std::unexpected(KeychainKeyError{KeychainKeyStep::Decode, decoded.error()});
        // Returned at whatever length it decodes to; `size` is not compared here.
        return std::move(*decoded);
    }
    if (!stored.error().is_no_entry() || when_missing == WhenMissing::Fail)
        return std::unexpected(
            KeychainKeyError{KeychainKeyStep::Read, stored.error().text(), stored.error().is_no_entry()});
    auto fresh = crypto::random_bytes(size);
    if (!fresh) return std::unexpected(KeychainKeyError{KeychainKeyStep::Make, fresh.error()});
    // Saved before it is returned, so no caller gets a secret the store did not accept. 32 bytes
    // are stored as 44 characters.
    if (auto saved = entry->set_password(crypto::base64_encode(*fresh)); !saved)
        return std::unexpected(KeychainKeyError{KeychainKeyStep::Store, saved.error().text()});
    return std::move(*fresh);
}

}  // namespace vantrel
