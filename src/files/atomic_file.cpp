#include "files/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <random>
#include <system_error>

namespace vantrel {

namespace fs = std::filesystem;

namespace {

std::string os_error_text(int err) { return std::system_category().message(err); }

}  // namespace

fs::path fresh_name_in(const fs::path& folder, std::string_view prefix) {
    static constexpr char hex[] = "0123456789abcdef";
    thread_local std::mt19937_64 gen{std::random_device{}()};
    std::string name(prefix);
    std::uint64_t bits = gen();
    for (int i = 0; i < 16; ++i, bits >>= 4) name.push_back(hex[bits & 0xf]);
    return folder / name;
}

std::expected<void, std::string> write_file_atomically(const fs::path& target, std::span<const std::uint8_t> bytes,
                                                       AtomicWriteOptions options) {
    const fs::path folder = target.parent_path();
    std::optional<mode_t> kept_mode;
    if (struct stat st{}; options.keep_existing_mode && ::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        kept_mode = st.st_mode & 07777;

    fs::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        temp = fresh_name_in(folder, ".partial-");
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(options.create_mode));
        if (fd < 0 && errno != EEXIST) return std::unexpected(os_error_text(errno));
    }
    if (fd < 0) return std::unexpected(os_error_text(EEXIST));

    auto fail = [&](int err) -> std::expected<void, std::string> {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return std::unexpected(os_error_text(err));
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        done += static_cast<std::size_t>(n);
    }
    if (kept_mode && ::fchmod(fd, *kept_mode) != 0) return fail(errno);
    // The content must be on disk before the name points at it.
    if (::fsync(fd) != 0) return fail(errno);
    if (::close(fd) != 0) {
        fd = -1;
        return fail(errno);
    }
    fd = -1;
    if (::rename(temp.c_str(), target.c_str()) != 0) return fail(errno);
    // The rename itself reaches the disk with the folder.
    if (const int dfd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return {};
}

}  // namespace vantrel
