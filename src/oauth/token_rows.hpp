#pragma once
// Writing an accounting link's tokens back after a refresh, the same for every service's table.

#include <expected>
#include <string>
#include <string_view>

#include "oauth/token_seal.hpp"

namespace vantrel {

class DatabaseConnection;

// Seals the refreshed pair with `key` and writes it, with its expiry, over the business's row of
// `table` (one of our own token tables, never outside text). Nothing is written unless both seal.
std::expected<void, std::string> store_refreshed_tokens(DatabaseConnection& db, std::string_view table,
                                                        const TokenKey& key, std::string_view access_token,
                                                        std::string_view refresh_token, const std::string& expires_at,
                                                        const std::string& now, const std::string& business_id);

}  // namespace vantrel
