#pragma once
// The settings table: the application's small key-value store (key, value, updated_at; writing a
// key replaces its row). Keys compare exactly; an absent row and an empty value are different.

#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include "error.hpp"

namespace vantrel {

class DatabaseConnection;

// The value stored under `key`, or nothing when no row has that key.
Result<std::optional<std::string>> get_setting(DatabaseConnection& db, std::string key);

// Inserts or replaces the row of `key`.
Result<void> save_setting(DatabaseConnection& db, const std::string& key,
                          const std::string& value, const std::string& updated_at);

// Handler body of `save_setting`: takes the current time before the lock and stores it with the row.
Result<void> save_setting_now(DatabaseConnection& db, std::string key, std::string value);

// Every row as (key, value), in the table's own order.
Result<std::vector<std::pair<std::string, std::string>>> get_all_settings(DatabaseConnection& db);

}  // namespace vantrel
