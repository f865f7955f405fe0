#pragma once
// The Xero connection's commands: authorisation, callback, status, refresh and disconnection.
// Their bodies live in xero/; this adds what only the page's side needs.

#include <expected>
#include <string>

#include "xero/auth.hpp"
#include "xero/connection.hpp"
#include "xero/tokens.hpp"
#include "error.hpp"

namespace vantrel {

// The page never receives a token: the refreshed access token stays in the back end.
Result<void> refresh_xero_token_command(DatabaseConnection& db, CredentialStore& keychain,
                                        const Clock& clock);

}  // namespace vantrel
