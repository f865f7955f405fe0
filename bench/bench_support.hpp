#pragma once

// Set-up shared by the benchmarks: the database tests' private temporary folder and a
// database file opened through the schema step, failing loudly rather than timing an error.

#include <filesystem>
#include <stdexcept>

#include "database/open.hpp"
#include "database_test_support.hpp"

namespace vantrel::bench {

using TempFolder = dbtest::TempDir;

inline DatabaseConnection open_or_throw(const std::filesystem::path& file) {
    auto db = open_database_connection(file);
    if (!db) throw std::runtime_error(db.error().chain());
    return std::move(*db);
}

}  // namespace vantrel::bench
