#include "commands/quickbooks.hpp"

namespace vantrel {

Result<void> refresh_qbo_token_command(DatabaseConnection& db, CredentialStore& keychain,
                                       const Clock& clock) {
    auto token = refresh_qbo_token(db, keychain, clock);
    if (!token) return fail(ErrorKind::outside_service, std::move(token.error()));
    return {};
}

}  // namespace vantrel
