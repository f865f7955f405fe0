#pragma once

// Set-up shared by the benchmarks: a private temporary folder and a database
// file opened through the schema step, failing loudly rather than timing an error.

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "database/connection.hpp"

namespace vantrel::bench {

class TempFolder {
public:
    TempFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "vantrel-bench-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        path_ = tmpl;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline DatabaseConnection open_or_throw(const std::filesystem::path& file) {
    auto db = open_database_connection(file);
    if (!db) throw std::runtime_error(db.error().chain());
    return std::move(*db);
}

}  // namespace vantrel::bench
