#include "updater/feed.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <fmt/format.h>

#include "app_config.hpp"
#include "net/http_client.hpp"

namespace vantrel::updater {
namespace {

bool is_https(std::string_view url) {
    if (url.size() < 8) return false;
    std::string scheme(url.substr(0, 8));
    for (auto& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme == "https://";
}


std::string errno_text(int e) { return std::strerror(e); }

}  // namespace

const char* test_feed_setting(const char* name, bool allowed) {
    if (!allowed) return nullptr;
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

std::string release_endpoint() {
    if (const char* url = test_feed_setting("VANTREL_UPDATER_ENDPOINT")) return url;
    return std::string(kReleaseEndpoint);
}

std::expected<std::vector<std::uint8_t>, std::string> https_get(const std::string& url, const FetchProgress& progress,
                                                                std::uint64_t max_bytes) {
    if (!is_https(url)) return std::unexpected("Updates are only fetched over HTTPS, not from " + url);
    const auto request = net::HttpRequest::get(url).header(
        "User-Agent", fmt::format("{}/{}", config::kProductName, config::kVersion));
    net::HttpOptions options;
    options.https_only = true;  // redirects included
    options.connect_timeout = std::chrono::seconds(30);
    // No overall time limit (a package may be large on a slow line), but a transfer that has
    // stalled for a minute is given up.
    options.idle_timeout = std::chrono::seconds(60);
    if (const char* ca = test_feed_setting("VANTREL_UPDATER_CA_FILE")) options.ca_file = ca;

    std::vector<std::uint8_t> body;
    bool success = false, too_large = false;
    net::StreamHandlers handlers;
    handlers.on_head = [&](const net::HttpResponse& head) {
        success = head.status >= 200 && head.status < 300;
        if (success && progress.started) progress.started(head.content_length());
        return true;
    };
    handlers.on_chunk = [&](std::string_view chunk) {
        if (body.size() + chunk.size() > max_bytes) {
            too_large = true;
            return false;
        }
        body.insert(body.end(), chunk.begin(), chunk.end());
        if (success && progress.chunk) progress.chunk(chunk.size());
        return true;
    };
    const auto response = net::shared_http_client().stream(request, handlers, options);
    if (!response) return std::unexpected(fmt::format("Request to {} failed: {}", url, response.error().message));
    if (too_large)
        return std::unexpected(fmt::format("Response from {} is larger than {} bytes", url, max_bytes));
    const long status = response->head.status;
    if (status < 200 || status >= 300)
        return std::unexpected(fmt::format("Request to {} failed with status {}", url, status));
    return body;
}

std::expected<void, std::string> replace_file_atomically(const std::filesystem::path& target,
                                                         std::span<const std::uint8_t> data) {
    const auto fail = [](std::string what) { return std::unexpected("Failed to install update: " + what); };
    const auto dir = target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    mode_t mode = 0755;
    if (struct stat st{}; ::stat(target.c_str(), &st) == 0) mode = st.st_mode & 07777;

    std::string temp = (dir / ("." + target.filename().string() + ".update-XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return fail(fmt::format("{}: {}", dir.string(), errno_text(errno)));
    const auto discard = [&](int e) {
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(errno_text(e));
    };
    std::size_t written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return discard(errno);
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) return discard(errno);
    if (::close(fd) != 0) {
        const int e = errno;
        ::unlink(temp.c_str());
        return fail(errno_text(e));
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int e = errno;
        ::unlink(temp.c_str());
        return fail(errno_text(e));
    }
    // The rename itself reaches the disk with the folder.
    if (const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return {};
}

const std::filesystem::path& installed_executable() {
    static const std::filesystem::path path = [] {
        std::error_code ec;
        auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
        std::string text = ec ? std::string() : p.string();
        constexpr std::string_view deleted = " (deleted)";
        if (text.ends_with(deleted)) text.resize(text.size() - deleted.size());
        return std::filesystem::path(text);
    }();
    return path;
}

}  // namespace vantrel::updater
