#include "commands/quickbooks_sync.hpp"

namespace vantrel {

Result<QboSyncResult> qbo_sync_now(DatabaseConnection& db, CredentialStore& keychain,
                                   const Clock& clock) {
    return with_kind(ErrorKind::outside_service, run_qbo_full_sync(db, keychain, QboApi{}, clock));
}

Result<std::uint32_t> qbo_sync_entity(std::string entity_type, DatabaseConnection& db,
                                      CredentialStore& keychain, const Clock& clock) {
    return with_kind(ErrorKind::outside_service, run_qbo_entity_sync(entity_type, db, keychain, QboApi{}, clock));
}

}  // namespace vantrel
