#include "updater/feed.hpp"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <fmt/format.h>

#include "app_config.hpp"

namespace vantrel::updater {
namespace {

bool is_https(std::string_view url) {
    if (url.size() < 8) return false;
    std::string scheme(url.substr(0, 8));
    for (auto& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme == "https://";
}

struct Transfer {
    std::vector<std::uint8_t> body;
    const FetchProgress* progress;
    bool started = false;
    CURL* curl;
    std::uint64_t max_bytes;
    bool too_large = false;
};

void report_start(Transfer& t) {
    if (t.started) return;
    t.started = true;
    if (!t.progress->started) return;
    curl_off_t length = -1;
    curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    t.progress->started(length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length))
                                    : std::nullopt);
}

std::size_t on_data(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    long status = 0;
    curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 200 && status < 300) report_start(t);
    if (t.body.size() + n > t.max_bytes) {
        t.too_large = true;
        return 0;  // ends the transfer
    }
    t.body.insert(t.body.end(), data, data + n);
    if (t.started && t.progress->chunk && n > 0) t.progress->chunk(n);
    return n;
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
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return std::unexpected(std::string("Failed to create an HTTP client"));
    Transfer t{{}, &progress, false, curl.get(), max_bytes};
    char error[CURL_ERROR_SIZE] = {};
    const std::string agent = fmt::format("{}/{}", config::kProductName, config::kVersion);
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    // No overall time limit (a package may be large on a slow line), but a
    // transfer that has stalled for a minute is given up.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_data);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(max_bytes));
    if (const char* ca = test_feed_setting("VANTREL_UPDATER_CA_FILE")) curl_easy_setopt(c, CURLOPT_CAINFO, ca);
    const CURLcode rc = curl_easy_perform(c);
    if (t.too_large || rc == CURLE_FILESIZE_EXCEEDED)
        return std::unexpected(fmt::format("Response from {} is larger than {} bytes", url, max_bytes));
    if (rc != CURLE_OK)
        return std::unexpected(fmt::format("Request to {} failed: {}", url, *error ? error : curl_easy_strerror(rc)));
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status >= 300)
        return std::unexpected(fmt::format("Request to {} failed with status {}", url, status));
    report_start(t);  // an empty body still counts as started
    return std::move(t.body);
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
