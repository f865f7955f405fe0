#include "oauth/token_seal.hpp"

#include <fmt/format.h>

#include "services/crypto.hpp"
#include "services/credential_store.hpp"

namespace vantrel {

namespace {

// The key, or why there is none: a stored secret that is no key (not base64, or of the wrong
// length) is refused, apart from the store's own failures.
Result<std::string> read_key(CredentialStore& keychain, std::string_view user, std::string_view label,
                             WhenMissing when_missing) {
    auto key = keychain_key(keychain, kCredentialService, user, crypto::kKeySize, when_missing);
    if (!key) {
        const auto& e = key.error();
        switch (e.step) {
            case KeychainKeyStep::Open: return fail(e.error_kind(), fmt::format("Keychain entry error: {}", e.detail));
            case KeychainKeyStep::Decode:
                return fail(e.error_kind(), fmt::format("Failed to decode {} token key: {}", label, e.detail));
            case KeychainKeyStep::Make:
            case KeychainKeyStep::Store:
                return fail(e.error_kind(), fmt::format("Failed to store {} token key in keychain: {}", label, e.detail));
            case KeychainKeyStep::Read: break;
        }
        return fail(e.error_kind(), fmt::format("Failed to read {} token key from keychain: {}", label, e.detail));
    }
    if (key->size() != crypto::kKeySize)
        return fail(ErrorKind::refused, fmt::format("Failed to decode {} token key: {}", label, crypto::kBadKeyLength));
    return std::move(*key);
}

}  // namespace

TokenKey sealed_token_key(CredentialStore& keychain, std::string_view user, std::string_view label,
                              WhenMissing when_missing) {
    auto key = read_key(keychain, user, label, when_missing);
    // A stored key that is no key opens nothing, so a writer may put a new one in its place; a
    // store that failed to answer keeps its key.
    if (!key && when_missing == WhenMissing::Make && key.error().kind == ErrorKind::refused) {
        if (auto entry = CredentialEntry::open(keychain, kCredentialService, user)) (void)entry->delete_credential();
        key = read_key(keychain, user, label, when_missing);
    }
    if (!key) return std::unexpected(std::move(key.error().text));
    return std::move(*key);
}

bool is_sealed_token(std::string_view stored) { return stored.starts_with(kSealedTokenMark); }

std::expected<std::string, std::string> seal_token(const TokenKey& key, std::string_view token) {
    if (!key) return std::unexpected(key.error());
    auto nonce = crypto::random_bytes(crypto::kNonceSize);
    if (!nonce) return std::unexpected(fmt::format("Failed to encrypt token: {}", nonce.error()));
    auto sealed = crypto::seal_aes256gcm(*key, *nonce, token);
    if (!sealed) return std::unexpected(fmt::format("Failed to encrypt token: {}", sealed.error()));
    return std::string(kSealedTokenMark) + crypto::base64_encode(*sealed);
}

std::expected<std::string, std::string> open_token(const TokenKey& key, std::string_view stored) {
    if (!is_sealed_token(stored)) return std::string(stored);
    if (!key) return std::unexpected(key.error());
    // One text for every fault of the value: a decoder's detail would quote its bytes.
    const std::string failed = fmt::format("Failed to decrypt stored token: {}", crypto::kAeadFailure);
    auto bytes = crypto::base64_decode(stored.substr(kSealedTokenMark.size()));
    if (!bytes || bytes->size() < crypto::kNonceSize + crypto::kTagSize) return std::unexpected(failed);
    auto plain = crypto::open_aes256gcm(*key, *bytes);
    if (!plain) return std::unexpected(failed);
    return std::move(*plain);
}

}  // namespace vantrel
