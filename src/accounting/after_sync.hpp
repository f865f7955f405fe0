#pragma once
// The two steps that end every full accounting sync, whichever service it read: the customers'
// figures recounted from the stored transactions, and the business stamped as synced.

#include <expected>
#include <string>

#include "database/connection.hpp"
#include "services/clock.hpp"

namespace vantrel {

// For every customer with at least one transaction: its count, income total and first and last
// dates. Customers without transactions and `updated_at` are left alone. Only a poisoned lock is
// reported; a failing UPDATE is dropped, since the figures are recomputed at the next sync.
std::expected<void, std::string> recompute_customer_aggregates(const DatabaseConnection& db);

// Sets `last_synced_at` on every business row to the clock's time (UTC RFC 3339).
std::expected<void, std::string> mark_business_synced(const DatabaseConnection& db, const Clock& clock);

}  // namespace vantrel
