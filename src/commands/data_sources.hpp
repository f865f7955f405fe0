#pragma once
// The registered sources of business data. A source is registered "inactive"; nothing in the
// system later changes its status or sets its `last_sync`.

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "records/business.hpp"

namespace vantrel {

class DatabaseConnection;

// Stores the six values; `last_sync` and `config_json` stay NULL. No check for a duplicate.
std::expected<void, std::string> create_data_source(DatabaseConnection& db, const std::string& id,
                                                    const std::string& source_type, const std::string& name,
                                                    const std::string& status, const std::string& created_at,
                                                    const std::string& updated_at);

// Every source by `created_at` text, newest first.
std::expected<std::vector<DataSource>, std::string> get_data_sources(DatabaseConnection& db);

namespace handlers {

// Makes the id and one time; answers with the record built here (not read back).
std::expected<DataSource, std::string> create_data_source(std::string source_type, std::string name,
                                                          DatabaseConnection& db);

std::expected<std::vector<DataSource>, std::string> get_data_sources(DatabaseConnection& db);

}  // namespace handlers
}  // namespace vantrel
