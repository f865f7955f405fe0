#pragma once
// Reading an open file no further than the size it had when it was checked. A file that grows
// while it is read (a log, a download still being written) is cut at that size, so what a reader
// hands on never passes the bound its size was checked against; one that shrinks fails the read
// rather than ending early as if it were whole.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace vantrel {

class BoundedFileReader {
public:
    // Reads `fd` (not owned) from offset 0 up to `checked_size` bytes.
    BoundedFileReader(int fd, std::uint64_t checked_size) : fd_(fd), left_(checked_size) {}

    // The next bytes into `buffer`: how many were read, 0 once all `checked_size` bytes have been,
    // or the error's text when the file ends before that or cannot be read.
    std::expected<std::size_t, std::string> read(std::span<std::byte> buffer);

    std::uint64_t left() const { return left_; }

private:
    int fd_;
    std::uint64_t offset_ = 0;
    std::uint64_t left_;
};

}  // namespace vantrel
