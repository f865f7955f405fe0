/*
 * Turns a token into the text kept in the database and back, using an AES-256-GCM key held in the
 * credential store. The key travels as a value or an error, so sealing and opening hand a failed
 * key fetch on as their own failure. Sealed text is a mark followed by base64, and the mark is how
 * opening tells it from a plain token. An unusable stored key is replaced only when the caller
 * asked with `WhenMissing::Make`.
 */
#include "xero/token_seal.hpp"

#include <fmt/format.h>

#include "knowledge_pack/pack_crypto.hpp"
#include "services/credential_store.hpp"

namespace vantrel {

namespace {

XeroTokenKey read_key(CredentialStore& keychain, std::string_view user, std::string_view label,
                      WhenMissing when_missing) {
    auto key = keychain_key(keychain, kCredentialService, user, knowledge::kKeySize, when_missing);
    if (!key) {
        const auto& e = key.error();
        switch (e.step) {
            case KeychainKeyStep::Open: return std::unexpected(fmt::format("Keychain entry error: {}", e.detail));
            // sealed_token_key recognises an unusable key by the start of this text, which the
            // length check below shares, so the wording has to change in all three places
            // together.
            case KeychainKeyStep::Decode:
                return std::unexpected(fmt::format("Failed to decode {} token key: {}", label, e.detail));
            case KeychainKeyStep::Make:
            case KeychainKeyStep::Store:
                return std::unexpected(fmt::format("Failed to store {} token key in keychain: {}", label, e.detail));
            case KeychainKeyStep::Read: break;
        }
        return std::unexpected(fmt::format("Failed to read {} token key from keychain: {}", label, e.detail));
    }
    if (key->size() != knowledge::kKeySize)
        return std::unexpected(fmt::format("Failed to decode {} token key: {}", label, knowledge::kBadKeyLength));
    return std::move(*key);
}

}  // namespace

XeroTokenKey sealed_token_key(CredentialStore& keychain, std::string_view user, std::string_view label,
                              WhenMissing when_missing) {
    auto key = read_key(keychain, user, label, when_missing);
    // A stored key that is no key opens nothing, so a writer may put a new one in its place; a
    // store that failed to answer keeps its key.
    if (!key && when_missing == WhenMissing::Make &&
        key.error().starts_with(fmt::format("Failed to decode {} token key: ", label))) {
        if (auto entry = CredentialEntry::open(keychain, kCredentialService, user)) (void)entry->delete_credential();
        // With the unusable entry gone, this read finds none and makes a new key. Tokens sealed
        // under the old key no longer open.
        key = read_key(keychain, user, label, when_missing);
    }
    return key;
}

XeroTokenKey xero_token_key(CredentialStore& keychain, WhenMissing when_missing) {
    return sealed_token_key(keychain, kUserXeroTokenKey, "Xero", when_missing);
}

bool is_sealed_token(std::string_view stored) { return stored.starts_with(kSealedTokenMark); }

std::expected<std::string, std::string> seal_xero_token(const XeroTokenKey& key, std::string_view token) {
    if (!key) return std::unexpected(key.error());
    // Each sealing draws a new nonce, because GCM loses its protection when a nonce repeats under
    // the same key.
    auto nonce = knowledge::random_bytes(knowledge::kNonceSize);
    if (!nonce) return std::unexpected(fmt::format("Failed to encrypt token: {}", nonce.error()));
    auto sealed = knowledge::seal_aes256gcm(*key, *nonce, token);
    if (!sealed) return std::unexpected(fmt::format("Failed to encrypt token: {}", sealed.error()));
    return std::string(kSealedTokenMark) + knowledge::base64_encode(*sealed);
}

std::expected<std::string, std::string> open_xero_token(const XeroTokenKey& key, std::string_view stored) {
    // A value without the mark is returned unchanged before the key is looked at, so it can be
    // read even when the key could not be fetched.
    if (!is_sealed_token(stored)) return std::string(stored);
    if (!key) return std::unexpected(key.error());
    // One text for every fault of the value: a decoder's detail would quote its bytes.
    const std::string failed = fmt::format("Failed to decrypt stored token: {}", knowledge::kAeadFailure);
    auto bytes = knowledge::base64_decode(stored.substr(kSealedTokenMark.size()));
    // Even an empty token seals to a nonce and a tag, so anything shorter cannot be a sealed
    // value.
    if (!bytes || bytes->size() < knowledge::kNonceSize + knowledge::kTagSize) return std::unexpected(failed);
    auto plain = knowledge::open_aes256gcm(*key, *bytes);
    if (!plain) return std::unexpected(failed);
    return std::move(*plain);
}

}  // namespace vantrel
