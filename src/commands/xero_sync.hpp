#pragma once
// The Xero sync commands: the full run and the one-kind run (bodies in xero/sync.hpp).

#include <cstdint>
#include <expected>
#include <string>

#include "xero/sync.hpp"

namespace vantrel {

std::expected<XeroSyncResult, std::string> xero_sync_now(DatabaseConnection& db, CredentialStore& keychain,
                                                         const Clock& clock);

std::expected<std::uint32_t, std::string> xero_sync_entity(std::string entity_type, DatabaseConnection& db,
                                                           CredentialStore& keychain, const Clock& clock);

}  // namespace vantrel
