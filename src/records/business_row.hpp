#pragma once
// The one business row the accounting links hang off.

#include <string>

#include "database/connection.hpp"

namespace vantrel {

// The id of the business row, made (named "My Business", stamped `now`) when there is none yet.
// Runs inside the caller's transaction, so a link that fails later takes the new row with it.
std::string business_id_for_link(Connection& conn, const std::string& now);

}  // namespace vantrel
