#pragma once
// Bringing the connected QuickBooks company into the local tables. The full sync refreshes the
// token, fetches all six kinds one after another (no lock held), then writes them kind by kind;
// a kind that fails is named in `errors` and the others go on. It ends by recounting the
// customers' figures and stamping the business as synced. The single-kind sync fetches and
// writes one kind and fails as a whole.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/connections.hpp"
#include "quickbooks/api_client.hpp"
#include "quickbooks/tokens.hpp"

namespace vantrel {

class Clock;
class CredentialStore;
class DatabaseConnection;

// What the full sync reads before it fetches.
struct QboSyncContext {
    std::string access_token;
    std::string realm_id;
    std::string business_id;  // labels the sync-log rows only
};

// `load_qbo_tokens` under the lock, taken for it alone.
std::expected<QboTokens, std::string> load_qbo_tokens_locked(const DatabaseConnection& db, const TokenKey& key);

// The tokens and the first business row's id, under one hold of the lock.
std::expected<QboSyncContext, std::string> load_qbo_sync_context(const DatabaseConnection& db, const TokenKey& key);

std::expected<QboSyncResult, std::string> run_qbo_full_sync(DatabaseConnection& db, CredentialStore& keychain,
                                                            const QboApi& api, const Clock& clock);

std::expected<std::uint32_t, std::string> run_qbo_entity_sync(std::string_view entity_type, DatabaseConnection& db,
                                                               CredentialStore& keychain, const QboApi& api,
                                                               const Clock& clock);

}  // namespace vantrel
