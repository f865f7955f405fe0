#pragma once
// The Xero sync commands: the full run and the one-kind run (bodies in xero/sync.hpp).

#include <cstdint>
#include <expected>
#include <string>

#include "xero/sync.hpp"
#include "error.hpp"

namespace vantrel {

Result<XeroSyncResult> xero_sync_now(DatabaseConnection& db, CredentialStore& keychain,
                                     const Clock& clock);

Result<std::uint32_t> xero_sync_entity(std::string entity_type, DatabaseConnection& db,
                                       CredentialStore& keychain, const Clock& clock);

}  // namespace vantrel
