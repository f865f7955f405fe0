#pragma once
// The operating system's credential store, seen from the rest of the program: secrets addressed by
// a service name and a user name, set (replacing), read and deleted. Plain C++ only; the Secret
// Service (libsecret) implementation lives in platform/credential_store_secret.cpp.
//
// Failures carry the store's own description; callers embed it in their texts ("Keychain error: {}").
// A missing entry is its own kind, so that callers can treat it as "nothing stored" while every
// other failure stays a failure. Descriptions never contain a secret.

#include <chrono>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "error.hpp"

namespace vantrel {

// ---- the entries the application uses ------------------------------------------------------

inline constexpr std::string_view kCredentialService = "com.morvelin.vantrel";
inline constexpr std::string_view kWorkerKeysService = "com.morvelin.vantrel.worker_keys";

inline constexpr std::string_view kUserAiApiKey = "ai_api_key";
inline constexpr std::string_view kUserAiProvider = "ai_provider";
inline constexpr std::string_view kUserSupabaseTokens = "supabase_tokens";
inline constexpr std::string_view kUserQboClientId = "qbo_client_id";
inline constexpr std::string_view kUserQboClientSecret = "qbo_client_secret";
inline constexpr std::string_view kUserMasterSecret = "master_secret";  // under kWorkerKeysService
inline constexpr std::string_view kUserXeroTokenKey = "xero_token_key";  // seals the stored Xero tokens
inline constexpr std::string_view kUserQboTokenKey = "qbo_token_key";    // seals the stored QuickBooks tokens

// ---- failures ---------------------------------------------------------------------------------

enum class CredentialErrorKind {
    NoEntry,          // nothing stored under (service, user)
    PlatformFailure,  // the store answered with an error
    NoStorageAccess,  // the store cannot be reached, or is locked
    Invalid,          // an attribute cannot address an entry
    BadEncoding,      // the stored secret is not UTF-8 text
    Ambiguous,        // several credentials match one entry
};

struct CredentialError {
    CredentialErrorKind kind = CredentialErrorKind::PlatformFailure;
    std::string description;  // the store's full text, e.g. "No matching entry found in secure storage"

    bool is_no_entry() const { return kind == CredentialErrorKind::NoEntry; }
    const std::string& text() const { return description; }
    // Nothing stored is not found; an entry that cannot be addressed, or a stored secret that is
    // no text, is refused; every failure of the store itself is storage.
    ErrorKind error_kind() const {
        switch (kind) {
            case CredentialErrorKind::NoEntry: return ErrorKind::not_found;
            case CredentialErrorKind::Invalid:
            case CredentialErrorKind::BadEncoding: return ErrorKind::refused;
            case CredentialErrorKind::PlatformFailure:
            case CredentialErrorKind::NoStorageAccess:
            case CredentialErrorKind::Ambiguous: break;
        }
        return ErrorKind::storage;
    }

    static CredentialError no_entry();
    static CredentialError platform_failure(std::string_view cause);
    static CredentialError no_storage_access(std::string_view cause);
    static CredentialError invalid(std::string_view attribute, std::string_view reason);
    static CredentialError bad_encoding();
    static CredentialError ambiguous(std::size_t count, std::string_view which);
};

template <class T>
using CredentialResult = std::expected<T, CredentialError>;

// ---- the store --------------------------------------------------------------------------------

// One backend. Implementations are thread-safe. Callers go through CredentialEntry, which checks
// the attributes first, so every backend refuses the same inputs alike. The secret's size is the
// backend's own business: the Secret Service has no limit of its own, and a secret the daemon or
// the bus cannot take comes back as the daemon's error.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;

    virtual CredentialResult<void> set_secret(std::string_view service, std::string_view user,
                                              std::string_view secret) = 0;
    virtual CredentialResult<std::string> get_secret(std::string_view service, std::string_view user) = 0;
    virtual CredentialResult<void> delete_secret(std::string_view service, std::string_view user) = 0;

    // The same entries, for work nobody is waiting on (the start-up seeding): where an answer would
    // need the user (a locked keyring, or none yet to keep a new secret in), it fails at once as
    // NoStorageAccess instead of asking. A store that never asks is its own such view.
    virtual CredentialStore& without_prompts() { return *this; }
};

// One entry, opened by (service, user) without touching the store.
class CredentialEntry {
public:
    static CredentialResult<CredentialEntry> open(CredentialStore& store, std::string_view service,
                                                  std::string_view user);

    // Sets the secret, replacing any earlier one.
    CredentialResult<void> set_password(std::string_view secret) const;
    CredentialResult<std::string> get_password() const;
    CredentialResult<void> delete_credential() const;

    const std::string& service() const { return service_; }
    const std::string& user() const { return user_; }

private:
    CredentialEntry(CredentialStore& store, std::string_view service, std::string_view user)
        : store_(&store), service_(service), user_(user) {}
    CredentialStore* store_;
    std::string service_;
    std::string user_;
};

// How long one call waits for the store's answer before it fails as NoStorageAccess. The user being
// asked (an unlock, a first keyring's password) is not bounded by it.
inline constexpr std::chrono::milliseconds kCredentialStoreAnswerTimeout{5000};

// The user's Secret Service (GNOME Keyring, KWallet, KeePassXC, ...) over the session bus.
// Created once at start-up and registered as managed state `CredentialStore`.
std::shared_ptr<CredentialStore> make_secret_service_credential_store(
    std::chrono::milliseconds answer_timeout = kCredentialStoreAnswerTimeout);

}  // namespace vantrel
