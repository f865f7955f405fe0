#pragma once

// Opening vantrel.db: the file, the connection's settings, the schema brought up to date, and the
// one lockable handle the rest of the process shares.

#include <expected>
#include <filesystem>
#include <string>

#include "database/connection.hpp"

namespace vantrel {

// A failed opening: the message names the step, the cause below it says why. The plain text
// shown to the user is the message alone.
struct DatabaseOpenError {
    std::string message;
    DbError cause;

    const std::string& text() const { return message; }
    // "message: cause", for logs.
    std::string chain() const;
};

// Opens (creating when missing) the database file at `path`, switches foreign keys on and
// brings the schema up to date. The file is made readable by its owner only.
// ":memory:" opens a private in-memory database (tests).
std::expected<DatabaseConnection, DatabaseOpenError> open_database_connection(std::filesystem::path path);

}  // namespace vantrel
