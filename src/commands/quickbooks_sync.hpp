#pragma once
// The QuickBooks sync commands: the full run and the one-kind run (bodies in quickbooks/sync.hpp).

#include <cstdint>
#include <expected>
#include <string>

#include "quickbooks/sync.hpp"
#include "error.hpp"

namespace vantrel {

Result<QboSyncResult> qbo_sync_now(DatabaseConnection& db, CredentialStore& keychain,
                                   const Clock& clock);

Result<std::uint32_t> qbo_sync_entity(std::string entity_type, DatabaseConnection& db,
                                      CredentialStore& keychain, const Clock& clock);

}  // namespace vantrel
