#include "commands/quickbooks_sync.hpp"

namespace vantrel {

std::expected<QboSyncResult, std::string> qbo_sync_now(DatabaseConnection& db, CredentialStore& keychain,
                                                       const Clock& clock) {
    return run_qbo_full_sync(db, keychain, QboApi{}, clock);
}

std::expected<std::uint32_t, std::string> qbo_sync_entity(std::string entity_type, DatabaseConnection& db,
                                                          CredentialStore& keychain, const Clock& clock) {
    return run_qbo_entity_sync(entity_type, db, keychain, QboApi{}, clock);
}

}  // namespace vantrel
