#pragma once
// A random secret kept in the credential store as base64 text: read when there, made and stored
// when asked to and nothing is there. Every other failure leaves the stored secret alone, since
// replacing it would make everything sealed under it unreadable.

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "services/credential_store.hpp"

namespace vantrel {

enum class KeychainKeyStep {
    Open,    // the entry cannot be addressed
    Read,    // the store failed, or nothing is stored and none was to be made
    Decode,  // the stored text is not base64
    Make,    // no random bytes
    Store,   // the new secret could not be stored
};

struct KeychainKeyError {
    KeychainKeyStep step = KeychainKeyStep::Read;
    std::string detail;  // the store's or the decoder's text; never the secret
    bool missing = false;  // nothing stored (only with step Read)

    // A stored secret that is no key is refused (a writer may replace it); nothing stored is not
    // found; no random bytes is the program's own fault; the rest are the store's failures.
    ErrorKind error_kind() const {
        switch (step) {
            case KeychainKeyStep::Decode: return ErrorKind::refused;
            case KeychainKeyStep::Make: return ErrorKind::internal;
            case KeychainKeyStep::Read: return missing ? ErrorKind::not_found : ErrorKind::storage;
            case KeychainKeyStep::Open:
            case KeychainKeyStep::Store: break;
        }
        return ErrorKind::storage;
    }
};

enum class WhenMissing { Make, Fail };

// The raw bytes of the secret under (service, user). A new one has `size` bytes.
std::expected<std::string, KeychainKeyError> keychain_key(CredentialStore& store, std::string_view service,
                                                          std::string_view user, std::size_t size,
                                                          WhenMissing when_missing);

}  // namespace vantrel
