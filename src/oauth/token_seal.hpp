#pragma once
// The accounting services' tokens as they stand in their token tables (`xero_tokens`,
// `qbo_tokens`): "enc:v1:" then base64 of nonce, ciphertext and tag (AES-256-GCM, a fresh nonce
// per value) under a random key per service kept in the credential store.
// A value without the mark was written in the clear by an older build: it is read as it is, and
// the next write of the row seals it. No text here ever holds a token.

#include <expected>
#include <string>
#include <string_view>

#include "services/keychain_key.hpp"

namespace vantrel {

class CredentialStore;

inline constexpr std::string_view kSealedTokenMark = "enc:v1:";

// The key, or the text saying why there is none. Fetched before the database lock is taken: the
// credential store may be a round trip to another process.
using TokenKey = std::expected<std::string, std::string>;

// A service's key: `user` names the key's entry, `label` the service in the texts ("Failed to
// read {label} token key from keychain: ..."). WhenMissing::Make for writers (the first write
// makes the key); readers never make one, since a key made now could open nothing already stored.
TokenKey sealed_token_key(CredentialStore& keychain, std::string_view user, std::string_view label,
                              WhenMissing when_missing);

bool is_sealed_token(std::string_view stored);
std::expected<std::string, std::string> seal_token(const TokenKey& key, std::string_view token);
// A sealed value is opened with the key; a value in the clear is returned as it is, key or none.
std::expected<std::string, std::string> open_token(const TokenKey& key, std::string_view stored);

}  // namespace vantrel
