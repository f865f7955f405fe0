#include "commands/xero_sync.hpp"

namespace vantrel {

std::expected<XeroSyncResult, std::string> xero_sync_now(DatabaseConnection& db, CredentialStore& keychain,
                                                         const Clock& clock) {
    return run_xero_full_sync(db, keychain, XeroApi{}, clock);
}

std::expected<std::uint32_t, std::string> xero_sync_entity(std::string entity_type, DatabaseConnection& db,
                                                           CredentialStore& keychain, const Clock& clock) {
    return run_xero_entity_sync(entity_type, db, keychain, XeroApi{}, clock);
}

}  // namespace vantrel
