#pragma once
// The Xero connection as the Data Sources page sees it: whether an organisation is linked, and
// the disconnection.

#include <expected>
#include <optional>
#include <string>

#include "error.hpp"
#include "records/connections.hpp"

namespace vantrel {

class CredentialStore;
class DatabaseConnection;

// The first business row linked to an organisation, or none (also when the query fails: the page
// only asks whether to show the card as connected).
Result<std::optional<XeroConnectionInfo>> get_xero_connection_status(DatabaseConnection& db);

// Revokes the grant at Xero, then forgets the tokens and the link of every business row.
Result<void> disconnect_xero(DatabaseConnection& db, CredentialStore& keychain);

}  // namespace vantrel
