#pragma once

#include <expected>
#include <string>
#include "error.hpp"

namespace vantrel {

class DatabaseConnection;

// Adds `business`.`supabase_org_id` and `business`.`supabase_user_id` when they are missing.
// The page runs it during sign-in and sign-up, before it links the business profile to the hosted
// organisation; running it again changes nothing.
Result<void> migrate_add_supabase_columns(DatabaseConnection& db);

}  // namespace vantrel
