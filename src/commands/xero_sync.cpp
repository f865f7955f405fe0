/*
 * Forwards the full and the one-kind sync to their runners, building a new XeroApi for each call,
 * and passes both results through with_kind under ErrorKind::outside_service.
 */
#include "commands/xero_sync.hpp"

namespace vantrel {

Result<XeroSyncResult> xero_sync_now(DatabaseConnection& db, CredentialStore& keychain,
                                     const Clock& clock) {
    return with_kind(ErrorKind::outside_service, run_xero_full_sync(db, keychain, XeroApi{}, clock));
}

Result<std::uint32_t> xero_sync_entity(std::string entity_type, DatabaseConnection& db,
                                       CredentialStore& keychain, const Clock& clock) {
    return with_kind(ErrorKind::outside_service, run_xero_entity_sync(entity_type, db, keychain, XeroApi{}, clock));
}

}  // namespace vantrel
