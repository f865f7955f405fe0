#pragma once
// The QuickBooks connection's commands: authorisation, callback, status, refresh and
// disconnection. Their bodies live in quickbooks/; this adds what only the page's side needs.

#include <expected>
#include <string>

#include "quickbooks/auth.hpp"
#include "quickbooks/connection.hpp"
#include "quickbooks/tokens.hpp"
#include "error.hpp"

namespace vantrel {

// The page never receives a token: the refreshed access token stays in the back end.
Result<void> refresh_qbo_token_command(DatabaseConnection& db, CredentialStore& keychain,
                                       const Clock& clock);

}  // namespace vantrel
