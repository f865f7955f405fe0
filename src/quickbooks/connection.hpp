#pragma once
// The QuickBooks connection as the Data Sources page sees it: whether a company is linked, and
// the disconnection.

#include <expected>
#include <optional>
#include <string>

#include "error.hpp"
#include "records/connections.hpp"

namespace vantrel {

class DatabaseConnection;

// The first business row linked to a company, or none (also when the query fails: the page only
// asks whether to show the card as connected).
Result<std::optional<QboConnectionInfo>> get_qbo_connection_status(DatabaseConnection& db);

// Forgets the tokens and the link of every business row. The app credentials stay, so the next
// authorisation finds them; nothing is sent to Intuit.
Result<void> disconnect_qbo(DatabaseConnection& db);

}  // namespace vantrel
