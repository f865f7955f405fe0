#pragma once
// Opens the file a user chose to import, refusing anything that is not a regular file: a named
// pipe, a device or a folder. Opening never waits (a pipe with no writer would hold the import
// for ever), and the check is made on what was opened, so the name cannot be swapped for a pipe
// between a look and the open.

#include <cstdint>
#include <string>

namespace vantrel::import {

class InputFile {
public:
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool ok() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // Its size in bytes when it was opened.
    std::uint64_t size() const { return size_; }
    // Why the file could not be opened: the system's text, or "not a regular file".
    const std::string& error() const { return error_; }

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::string error_;
};

}  // namespace vantrel::import
