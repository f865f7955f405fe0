#pragma once
// The QuickBooks sync commands: the full run and the one-kind run (bodies in quickbooks/sync.hpp).

#include <cstdint>
#include <expected>
#include <string>

#include "quickbooks/sync.hpp"

namespace vantrel {

std::expected<QboSyncResult, std::string> qbo_sync_now(DatabaseConnection& db, CredentialStore& keychain,
                                                       const Clock& clock);

std::expected<std::uint32_t, std::string> qbo_sync_entity(std::string entity_type, DatabaseConnection& db,
                                                          CredentialStore& keychain, const Clock& clock);

}  // namespace vantrel
