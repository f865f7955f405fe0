#pragma once
// The business profile linked to the hosted organisation and the signed-in user. Both need the
// columns `supabase_org_id` and `supabase_user_id`, which `migrate_add_supabase_columns` adds; the
// page runs it before it links a profile.

#include <expected>
#include <optional>
#include <string>

#include "records/business_records.hpp"
#include "error.hpp"

namespace vantrel {

class DatabaseConnection;

// Inserts the linked profile with a new id and one time as both `created_at` and `updated_at`;
// an absent industry, country or state is stored as NULL (the columns' defaults do not apply).
// Nothing checks for an existing row of the same organisation. Answers with the new id.
Result<std::string> create_business_with_org(std::string supabase_org_id,
                                             std::string supabase_user_id, std::string name,
                                             std::optional<std::string> industry,
                                             std::optional<std::string> country,
                                             std::optional<std::string> state,
                                             DatabaseConnection& db);

// The first profile whose `supabase_org_id` is the given text, or nothing.
Result<std::optional<Business>> get_business_by_org_id(std::string supabase_org_id,
                                                       DatabaseConnection& db);

}  // namespace vantrel
