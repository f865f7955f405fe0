/*
 * Turns the result of refresh_xero_token into plain success or its error text, dropping the token
 * on success.
 */
#include "commands/xero.hpp"

namespace vantrel {

std::expected<void, std::string> refresh_xero_token_command(DatabaseConnection& db, CredentialStore& keychain,
                                                            const Clock& clock) {
    auto token = refresh_xero_token(db, keychain, clock);
    if (!token) return std::unexpected(std::move(token.error()));
    return {};
}

}  // namespace vantrel
