#pragma once
// Files written whole or not at all: the bytes go to a fresh temporary name in the target's
// folder and are renamed over the target only once they are on disk, so the target holds either
// its old content or all of the new.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace vantrel {

struct AtomicWriteOptions {
    // Permissions of a new file; the process's umask applies.
    unsigned create_mode = 0600;
    // A file that already stands at the target keeps its permissions.
    bool keep_existing_mode = false;
};

// The temporary file is removed on failure; the error is the operating system's text.
std::expected<void, std::string> write_file_atomically(const std::filesystem::path& target,
                                                       std::span<const std::uint8_t> bytes,
                                                       AtomicWriteOptions options = {});

// A fresh name in `folder`: `prefix` and 16 random hex digits. Fixed in length, so that a
// temporary name never fails where the final one would not.
std::filesystem::path fresh_name_in(const std::filesystem::path& folder, std::string_view prefix);

}  // namespace vantrel
