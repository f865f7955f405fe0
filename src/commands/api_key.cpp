#include "commands/api_key.hpp"

#include <fmt/format.h>

#include "database/connection.hpp"
#include "services/credential_store.hpp"
#include "records/timestamp.hpp"

namespace vantrel {

// ---- cache -------------------------------------------------------------------------------------

std::optional<ApiCredentials> ApiKeyCache::get() const {
    std::lock_guard lock(mutex_);
    return pair_;
}

void ApiKeyCache::clear() {
    std::lock_guard lock(mutex_);
    pair_.reset();
    ++generation_;
}

void ApiKeyCache::put_if_unchanged(ApiCredentials pair, std::uint64_t generation) {
    std::lock_guard lock(mutex_);
    if (generation == generation_) pair_ = std::move(pair);
}

std::uint64_t ApiKeyCache::generation() const {
    std::lock_guard lock(mutex_);
    return generation_;
}

void clear_api_key_cache(ApiKeyCache& cache) { cache.clear(); }

namespace {

// A failed read of the key or its provider: nothing stored is the caller's own "not configured"
// text; a keyring that is locked or does not answer in time, or answers with a failure, says so,
// for the key may well be stored (the settings screen says it is).
Error key_read_failure(const CredentialError& error, std::string_view not_configured, std::string_view what) {
    if (error.is_no_entry()) return {ErrorKind::not_found, std::string(not_configured)};
    if (error.kind == CredentialErrorKind::NoStorageAccess)
        return {error.error_kind(),
                fmt::format("The keyring did not answer, so the {} could not be read ({}). Unlock the keyring, "
                            "then try again.",
                            what, error.text())};
    return {error.error_kind(), fmt::format("The {} could not be read from the keyring: {}", what, error.text())};
}

}  // namespace

Result<ApiCredentials> get_api_credentials(ApiKeyCache& cache, CredentialStore& store) {
    if (auto cached = cache.get()) return *cached;
    const std::uint64_t generation = cache.generation();
    auto key_entry = CredentialEntry::open(store, kCredentialService, kUserAiApiKey);
    if (!key_entry) return fail(key_entry.error().error_kind(), fmt::format("Keychain error: {}", key_entry.error().text()));
    auto provider_entry = CredentialEntry::open(store, kCredentialService, kUserAiProvider);
    if (!provider_entry)
        return fail(provider_entry.error().error_kind(), fmt::format("Keychain error: {}", provider_entry.error().text()));
    auto key = key_entry->get_password();
    if (!key)
        return std::unexpected(
            key_read_failure(key.error(), "No API key configured. Go to Settings to add your API key.", "API key"));
    auto provider = provider_entry->get_password();
    if (!provider)
        return std::unexpected(key_read_failure(provider.error(), "No AI provider configured.", "AI provider"));
    ApiCredentials pair{std::move(*key), std::move(*provider)};
    cache.put_if_unchanged(pair, generation);
    return pair;
}

// ---- masks and settings rows -------------------------------------------------------------------

namespace {
bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

std::string mask_api_key(std::string_view key) {
    if (key.size() < 12) return "***";
    std::size_t head = 7;
    while (head > 0 && is_continuation(key[head])) --head;
    std::size_t tail = key.size() - 4;
    while (tail < key.size() && is_continuation(key[tail])) ++tail;
    std::string out(key.substr(0, head));
    out += "...";
    out += key.substr(tail);
    return out;
}

Result<void> store_api_key_metadata(DatabaseConnection& db, const std::string& provider,
                                    const std::string& masked_key) {
    return db.with_lock([&](Connection& conn) -> Result<void> {
        const std::string now = utc_now_rfc3339();
        if (auto r = conn.execute(
                "INSERT OR REPLACE INTO settings (key, value, updated_at) VALUES ('api_key_provider', ?1, ?2)",
                provider, now);
            !r) {
            return std::unexpected(database_failure(r.error()));
        }
        if (auto r = conn.execute(
                "INSERT OR REPLACE INTO settings (key, value, updated_at) VALUES ('api_key_masked', ?1, ?2)",
                masked_key, now);
            !r) {
            return std::unexpected(database_failure(r.error()));
        }
        return {};
    });
}

Result<void> delete_api_key_metadata(DatabaseConnection& db) {
    return db.with_lock([](Connection& conn) -> Result<void> {
        if (auto r = conn.execute("DELETE FROM settings WHERE key IN ('api_key_provider', 'api_key_masked')"); !r)
            return std::unexpected(database_failure(r.error()));
        return {};
    });
}

// ---- commands ----------------------------------------------------------------------------------

namespace {

struct KeyEntries {
    CredentialEntry key;
    CredentialEntry provider;
};

Result<KeyEntries> open_key_entries(CredentialStore& store) {
    auto key = CredentialEntry::open(store, kCredentialService, kUserAiApiKey);
    if (!key) return fail(key.error().error_kind(), fmt::format("Keychain error: {}", key.error().text()));
    auto provider = CredentialEntry::open(store, kCredentialService, kUserAiProvider);
    if (!provider) return fail(provider.error().error_kind(), fmt::format("Keychain error: {}", provider.error().text()));
    return KeyEntries{std::move(*key), std::move(*provider)};
}

}  // namespace

Result<void> save_api_key(std::string provider, std::string key, ApiKeyCache& cache,
                          DatabaseConnection& db, CredentialStore& store) {
    auto entries = open_key_entries(store);
    if (!entries) return std::unexpected(entries.error());
    if (auto r = entries->key.set_password(key); !r)
        return fail(r.error().error_kind(), fmt::format("Failed to store API key: {}", r.error().text()));
    if (auto r = entries->provider.set_password(provider); !r)
        return fail(r.error().error_kind(), fmt::format("Failed to store provider: {}", r.error().text()));
    // The rows only describe the stored key for the settings screen; the key itself is stored, so
    // a failure to describe it does not fail the save.
    (void)store_api_key_metadata(db, provider, mask_api_key(key));
    clear_api_key_cache(cache);
    return {};
}

Result<std::pair<std::string, std::string>> get_api_key(CredentialStore& store) {
    auto entries = open_key_entries(store);
    if (!entries) return std::unexpected(entries.error());
    auto key = entries->key.get_password();
    if (!key) return std::unexpected(key_read_failure(key.error(), "No API key configured", "API key"));
    auto provider = entries->provider.get_password();
    if (!provider) return std::unexpected(key_read_failure(provider.error(), "No provider configured", "AI provider"));
    return std::pair<std::string, std::string>(std::move(*provider), std::move(*key));
}

Result<void> delete_api_key(ApiKeyCache& cache, DatabaseConnection& db, CredentialStore& store) {
    auto entries = open_key_entries(store);
    if (!entries) return std::unexpected(entries.error());
    // A key that is still stored after "Remove" must not look removed: stop here, with the
    // provider, the settings rows and the cache all still describing the key that is there.
    if (auto r = entries->key.delete_credential(); !r && !r.error().is_no_entry())
        return fail(r.error().error_kind(), fmt::format("Failed to delete API key: {}", r.error().text()));
    (void)entries->provider.delete_credential();
    (void)delete_api_key_metadata(db);
    clear_api_key_cache(cache);
    return {};
}

Result<ApiKeyStatus> get_api_key_status(DatabaseConnection& db) {
    return db.with_lock([](Connection& conn) -> Result<ApiKeyStatus> {
        const auto read_text = [](Row& row) { return row.try_get<std::string>(0); };
        auto provider = conn.query_optional("SELECT value FROM settings WHERE key = 'api_key_provider'", read_text);
        if (!provider) return std::unexpected(database_failure(provider.error()));
        auto masked = conn.query_optional("SELECT value FROM settings WHERE key = 'api_key_masked'", read_text);
        if (!masked) return std::unexpected(database_failure(masked.error()));
        if (!*provider || !*masked) return ApiKeyStatus{};
        return ApiKeyStatus{true, std::move(*provider), std::move(*masked)};
    });
}

}  // namespace vantrel
