#pragma once
// The registered sources of business data. A source is registered "inactive"; nothing in the
// system later changes its status or sets its `last_sync`.

#include <expected>
#include <string>

#include "ipc/reply.hpp"
#include "records/business_records.hpp"
#include "error.hpp"

namespace vantrel {

class DatabaseConnection;

// Stores the type and name with a new id, status "inactive" and one time as both timestamps;
// `last_sync` and `config_json` stay NULL. No check for a duplicate. Answers with the record
// built here (not read back).
Result<DataSource> create_data_source(std::string source_type, std::string name,
                                      DatabaseConnection& db);

// Every source by `created_at` text, newest first.
Result<ipc::JsonList<DataSource>> get_data_sources(DatabaseConnection& db);

}  // namespace vantrel
