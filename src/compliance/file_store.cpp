#include "compliance/file_store.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <random>
#include <system_error>

namespace vantrel {

namespace fs = std::filesystem;

namespace {

std::string os_error_text(int err) { return std::system_category().message(err); }

// Short and fixed in length, so that a temporary name never fails where the final one would not.
fs::path random_name(const fs::path& folder, std::string_view prefix) {
    static constexpr char hex[] = "0123456789abcdef";
    thread_local std::mt19937_64 gen{std::random_device{}()};
    std::string name(prefix);
    std::uint64_t bits = gen();
    for (int i = 0; i < 16; ++i, bits >>= 4) name.push_back(hex[bits & 0xf]);
    return folder / name;
}

}  // namespace

std::expected<fs::path, std::string> ensure_compliance_folder(const fs::path& data_dir) {
    // A relative folder would land wherever the process happens to run.
    if (data_dir.empty() || data_dir.is_relative())
        return std::unexpected(std::string("The application data folder is unknown"));
    fs::path folder = data_dir / kComplianceFolderName;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return std::unexpected(ec.message());
    return folder;
}

std::string_view last_name_component(std::string_view name) {
    const auto cut = name.find_last_of("/\\");
    return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

bool is_safe_document_id(std::string_view id) {
    if (id == "." || id == "..") return false;
    return id.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos &&
           id.find("..") == std::string_view::npos;
}

std::expected<fs::path, std::string> stored_document_path(const fs::path& folder, std::string_view id,
                                                          std::string_view name) {
    if (!is_safe_document_id(id)) return std::unexpected(std::string("Invalid document id"));
    std::string file_name(id);
    file_name += '_';
    file_name += last_name_component(name);
    // A NUL would cut the name short at the system call.
    if (file_name.find('\0') != std::string::npos) return std::unexpected(std::string("Invalid file name"));
    fs::path path = folder / file_name;
    if (path.parent_path() != folder || path.filename() != file_name)
        return std::unexpected(std::string("Invalid file name"));
    return path;
}

std::expected<void, std::string> write_file_atomically(const fs::path& target, std::span<const std::uint8_t> bytes) {
    const fs::path folder = target.parent_path();
    fs::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        temp = random_name(folder, ".partial-");
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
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
    // The content must be on disk before the name points at it.
    if (::fsync(fd) != 0) return fail(errno);
    if (::close(fd) != 0) {
        fd = -1;
        return fail(errno);
    }
    fd = -1;
    if (::rename(temp.c_str(), target.c_str()) != 0) return fail(errno);
    return {};
}

fs::path aside_name(const fs::path& folder) { return random_name(folder, ".previous-"); }

void remove_folder_contents(const fs::path& folder) {
    if (folder.empty() || folder.is_relative()) return;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code ignored;
        fs::remove_all(it->path(), ignored);
    }
}

}  // namespace vantrel
