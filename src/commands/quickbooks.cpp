#include "commands/quickbooks.hpp"

namespace vantrel {

std::expected<void, std::string> refresh_qbo_token_command(DatabaseConnection& db, CredentialStore& keychain,
                                                           const Clock& clock) {
    auto token = refresh_qbo_token(db, keychain, clock);
    if (!token) return std::unexpected(std::move(token.error()));
    return {};
}

}  // namespace vantrel
