#include "files/bounded_reader.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vantrel {

std::expected<std::size_t, std::string> BoundedFileReader::read(std::span<std::byte> buffer) {
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), left_));
    if (wanted == 0) return 0;
    for (;;) {
        // By offset, not the descriptor's shared position: a copy of the descriptor read elsewhere
        // cannot move where this reader stands.
        const ssize_t got = ::pread(fd_, buffer.data(), wanted, static_cast<off_t>(offset_));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::unexpected(std::string(std::strerror(errno)));
        if (got == 0) return std::unexpected(std::string("The file became shorter while it was read"));
        offset_ += static_cast<std::uint64_t>(got);
        left_ -= static_cast<std::uint64_t>(got);
        return static_cast<std::size_t>(got);
    }
}

}  // namespace vantrel
