#pragma once
// The AI provider key: the key and the provider name live in the credential store (users
// `ai_api_key` and `ai_provider` of service "com.morvelin.vantrel"); the settings table keeps only
// the provider and a masked form of the key, so the page can show what is configured without ever
// reading the key back. The analyst chat reads the pair through ApiKeyCache, which the commands
// here empty whenever the stored pair changes.

#include <cstdint>
#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "records/credentials.hpp"
#include "error.hpp"

namespace vantrel {

class CredentialStore;
class DatabaseConnection;
namespace net {
class HttpClient;
}

// ---- the key cache (managed state, command state keys `cache` and `keyCache`) ------------------

struct ApiCredentials {
    std::string api_key;
    std::string provider;
};

class ApiKeyCache {
public:
    std::optional<ApiCredentials> get() const;
    void clear();

    // Stores `pair` unless the cache was cleared since `generation()` was read: a chat that read
    // the entries just before a save must not put the old pair back.
    void put_if_unchanged(ApiCredentials pair, std::uint64_t generation);
    std::uint64_t generation() const;

private:
    mutable std::mutex mutex_;
    std::optional<ApiCredentials> pair_;
    std::uint64_t generation_ = 0;
};

void clear_api_key_cache(ApiKeyCache& cache);

// The pair for a chat request: the cached copy, or the credential-store entries read afresh (and
// then cached). Fails with "No API key configured. Go to Settings to add your API key." or
// "No AI provider configured." when nothing is stored; a keyring that is locked, does not answer
// or fails is said to have done so.
Result<ApiCredentials> get_api_credentials(ApiKeyCache& cache, CredentialStore& store);

// ---- masks and settings rows -----------------------------------------------------------------

// First 7 bytes, "...", last 4 bytes for a key of 12 bytes or more; "***" for a shorter one. A cut
// that would split a multi-byte character moves inwards to the nearest character boundary, so the
// mask shows fewer bytes, never a broken character.
std::string mask_api_key(std::string_view key);

Result<void> store_api_key_metadata(DatabaseConnection& db, const std::string& provider,
                                    const std::string& masked_key);
Result<void> delete_api_key_metadata(DatabaseConnection& db);

// ---- commands --------------------------------------------------------------------------------

Result<void> save_api_key(std::string provider, std::string key, ApiKeyCache& cache,
                          DatabaseConnection& db, CredentialStore& store);

// [provider, key]: the full key, unmasked. Nothing stored: "No API key configured" or "No provider
// configured"; a keyring that did not answer says so, as get_api_credentials does.
Result<std::pair<std::string, std::string>> get_api_key(CredentialStore& store);

Result<void> delete_api_key(ApiKeyCache& cache, DatabaseConnection& db, CredentialStore& store);

Result<ApiKeyStatus> get_api_key_status(DatabaseConnection& db);

// ---- verification ----------------------------------------------------------------------------

// Sends the smallest request to the provider with `key` and answers with a sentence for the user.
// `verify_api_key` goes through the process's shared client; `verify_api_key_using` through `http`.
Result<std::string> verify_api_key(std::string provider, std::string key);
Result<std::string> verify_api_key_using(std::string provider, std::string key, net::HttpClient& http);

}  // namespace vantrel
