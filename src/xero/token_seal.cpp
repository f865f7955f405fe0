#include "xero/token_seal.hpp"

#include <fmt/format.h>

#include "knowledge_pack/pack_crypto.hpp"
#include "services/credential_store.hpp"

namespace vantrel {

namespace {

XeroTokenKey read_key(CredentialStore& keychain, WhenMissing when_missing) {
    auto key = keychain_key(keychain, kCredentialService, kUserXeroTokenKey, knowledge::kKeySize, when_missing);
    if (!key) {
        const auto& e = key.error();
        switch (e.step) {
            case KeychainKeyStep::Open: return std::unexpected(fmt::format("Keychain entry error: {}", e.detail));
            case KeychainKeyStep::Decode:
                return std::unexpected(fmt::format("Failed to decode Xero token key: {}", e.detail));
            case KeychainKeyStep::Make:
            case KeychainKeyStep::Store:
                return std::unexpected(fmt::format("Failed to store Xero token key in keychain: {}", e.detail));
            case KeychainKeyStep::Read: break;
        }
        return std::unexpected(fmt::format("Failed to read Xero token key from keychain: {}", e.detail));
    }
    if (key->size() != knowledge::kKeySize)
        return std::unexpected(fmt::format("Failed to decode Xero token key: {}", knowledge::kBadKeyLength));
    return std::move(*key);
}

}  // namespace

XeroTokenKey xero_token_key(CredentialStore& keychain, WhenMissing when_missing) {
    auto key = read_key(keychain, when_missing);
    // A stored key that is no key opens nothing, so a writer may put a new one in its place; a
    // store that failed to answer keeps its key.
    if (!key && when_missing == WhenMissing::Make && key.error().starts_with("Failed to decode Xero token key: ")) {
        if (auto entry = CredentialEntry::open(keychain, kCredentialService, kUserXeroTokenKey))
            (void)entry->delete_credential();
        key = read_key(keychain, when_missing);
    }
    return key;
}

bool is_sealed_token(std::string_view stored) { return stored.starts_with(kSealedTokenMark); }

std::expected<std::string, std::string> seal_xero_token(const XeroTokenKey& key, std::string_view token) {
    if (!key) return std::unexpected(key.error());
    auto nonce = knowledge::random_bytes(knowledge::kNonceSize);
    if (!nonce) return std::unexpected(fmt::format("Failed to encrypt token: {}", nonce.error()));
    auto sealed = knowledge::seal_aes256gcm(*key, *nonce, token);
    if (!sealed) return std::unexpected(fmt::format("Failed to encrypt token: {}", sealed.error()));
    return std::string(kSealedTokenMark) + knowledge::base64_encode(*sealed);
}

std::expected<std::string, std::string> open_xero_token(const XeroTokenKey& key, std::string_view stored) {
    if (!is_sealed_token(stored)) return std::string(stored);
    if (!key) return std::unexpected(key.error());
    // One text for every fault of the value: a decoder's detail would quote its bytes.
    const std::string failed = fmt::format("Failed to decrypt stored token: {}", knowledge::kAeadFailure);
    auto bytes = knowledge::base64_decode(stored.substr(kSealedTokenMark.size()));
    if (!bytes || bytes->size() < knowledge::kNonceSize + knowledge::kTagSize) return std::unexpected(failed);
    auto plain = knowledge::open_aes256gcm(*key, *bytes);
    if (!plain) return std::unexpected(failed);
    return std::move(*plain);
}

}  // namespace vantrel
