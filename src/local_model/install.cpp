/*
 * Brings a runtime archive from the given address onto this user's disk and gets its server
 * answering. Control runs straight down install_ollama: require a digest, download into a work
 * folder, compare digests, extract, swap, spawn, poll. The comparison has to stay ahead of
 * extraction, because tar is the first to interpret the downloaded bytes. A failing stage hands
 * back an error text and ends the run, and the work folder's destructor then clears what is left
 * in it.
 */
#include "local_model/install.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fmt/format.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <system_error>

#include "ai/chat_stream.hpp"
#include "event_table.hpp"
#include "ipc/events.hpp"
#include "local_model/build_settings.hpp"
#include "local_model/process.hpp"
#include "net/http_client.hpp"

namespace vantrel::local_model {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Each round waits a second and then probes for up to 2, so a server that stays silent is given up
// after about 90 seconds.
constexpr int kReadyAttempts = 30;
// The system's own tar, not whatever an altered search path offers.
constexpr std::string_view kSystemPath = "/usr/bin:/bin";

std::string errno_text(int code) { return std::error_code(code, std::system_category()).message(); }

void progress(const ipc::AppHandle& app, std::string_view status, std::optional<std::uint64_t> completed = {},
              std::optional<std::uint64_t> total = {}) {
    // An absent count becomes JSON null: progress(app, "Installing...") sends
    // {"status":"Installing...","completed":null,"total":null}.
    const auto count = [](std::optional<std::uint64_t> v) { return v ? std::to_string(*v) : std::string("null"); };
    (void)app.emit(events::kOllamaInstallProgress,
                   fmt::format(R"({{"status":{},"completed":{},"total":{}}})", nlohmann::json(status).dump(),
                               count(completed), count(total)));
}

bool is_sha256_hex(std::string_view digest) {
    // Upper-case digits are refused because install_ollama compares this text exactly with
    // Sha256::hex, which writes lower case. An empty digest fails on its length.
    if (digest.size() != 64) return false;
    for (char c : digest)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// A private folder for one installation, removed with everything in it when the command ends.
class WorkFolder {
public:
    static std::expected<WorkFolder, std::string> make(const fs::path& parent) {
        std::error_code ec;
        fs::create_directories(parent, ec);
        if (ec) return std::unexpected(ec.message());
        std::string pattern = (parent / ".local-runtime-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return std::unexpected(errno_text(errno));
        return WorkFolder(fs::path(pattern));
    }
    // Emptying the source matters: make returns by moving, and a moved-from object that kept its
    // path would delete the folder while the new owner uses it.
    WorkFolder(WorkFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}
    ~WorkFolder() {
        std::error_code ec;
        // The error_code form reports a failed removal without throwing from the destructor. After
        // a successful swap the unpacked tree has already moved out, so what goes here is the
        // archive.
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    explicit WorkFolder(fs::path p) : path_(std::move(p)) {}
    fs::path path_;
};

// A running digest: update may be called many times, but hex once at the end, since finalising
// closes the context to further updates.
struct Sha256 {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx{EVP_MD_CTX_new(), EVP_MD_CTX_free};
    Sha256() { EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr); }
    void update(std::string_view bytes) { EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size()); }
    std::string hex() {
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int n = 0;
        EVP_DigestFinal_ex(ctx.get(), out, &n);
        std::string text;
        // Two digits per byte keep leading zeros: byte 10 becomes "0a", and the 32 bytes of
        // SHA-256 give 64 characters.
        for (unsigned int i = 0; i < n; ++i) text += fmt::format("{:02x}", out[i]);
        return text;
    }
};

// Downloads the archive into `file`, hashing it as it arrives; answers the digest.
std::expected<std::string, std::string> download(const LocalRuntime& rt, const ipc::AppHandle& app,
                                                 const InstallSettings& settings, const fs::path& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return std::unexpected(fmt::format("Failed to create temp file: {}", errno_text(errno)));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    net::HttpOptions options;
    options.max_redirects = 10;
    options.https_only = settings.https_only;
    // No cap on the whole transfer, but one that stalls for two minutes is abandoned.
    options.idle_timeout = 120s;

    long status = 0;
    // Zero in announced stands for a length the server did not state; it switches off both the
    // progress events and the final length check.
    std::uint64_t announced = 0, received = 0;
    std::optional<std::string> failure;
    Sha256 sha;
    net::StreamHandlers handlers;
    handlers.on_head = [&](const net::HttpResponse& head) {
        status = head.status;
        announced = head.content_length().value_or(0);
        return status >= 200 && status <= 299;
    };
    handlers.on_chunk = [&](std::string_view chunk) {
        // Checked before writing, so the file cannot grow past the limit. With a limit of 100 and
        // 90 received, a chunk of 10 passes and one of 11 fails.
        if (received + chunk.size() > settings.max_archive_bytes) {
            failure = fmt::format("Download error: the archive exceeds {} bytes", settings.max_archive_bytes);
            return false;
        }
        // write may take only part of the bytes: 4096 taken of 10000 leaves 5904 for the next
        // turn. A call interrupted by a signal is repeated.
        for (std::string_view rest = chunk; !rest.empty();) {
            const ssize_t n = ::write(fd, rest.data(), rest.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                failure = fmt::format("Write error: {}", errno_text(errno));
                return false;
            }
            rest.remove_prefix(static_cast<std::size_t>(n));
        }
        sha.update(chunk);
        received += chunk.size();
        if (announced != 0) progress(app, "Downloading local AI runtime...", received, announced);
        return true;
    };

    auto result = rt.http->stream(net::HttpRequest::get(settings.download_url), handlers, options);
    if (failure) return std::unexpected(*failure);
    if (!result) {
        // Status is still 0 when no response head came, which separates a failed request from a
        // transfer that broke off.
        if (status == 0) return std::unexpected(fmt::format("Download failed: {}", result.error().message));
        return std::unexpected(fmt::format("Download error: {}", result.error().message));
    }
    if (status < 200 || status > 299)
        return std::unexpected(fmt::format("Download failed with status: {}", net::http_status_text(status)));
    if (announced != 0 && received != announced)
        return std::unexpected(fmt::format("Download error: received {} of {} bytes", received, announced));
    // Forces the data out, so that a late write error shows up here and not after the digest has
    // been accepted.
    if (::fsync(fd) != 0) return std::unexpected(fmt::format("Write error: {}", errno_text(errno)));
    return sha.hex();
}

std::expected<void, std::string> extract(const fs::path& archive, const fs::path& into) {
    std::error_code ec;
    fs::create_directory(into, ec);
    if (ec) return std::unexpected(fmt::format("Failed to create extract dir: {}", ec.message()));
    auto tar = find_on_path("tar", kSystemPath);
    if (!tar) return std::unexpected(fmt::format("Failed to extract: {}", tar.error()));
    // --no-same-owner gives the files to the current user even when run as root, where tar would
    // otherwise restore the archive's owners.
    auto outcome = run_and_wait(
        ProcessLaunch{*tar, {"-x", "-z", "-f", archive.string(), "-C", into.string(), "--no-same-owner"}, {}});
    if (!outcome) return std::unexpected(fmt::format("Failed to extract: {}", outcome.error()));
    if (outcome->exit_code != 0) return std::unexpected(fmt::format("Extract failed: {}", utf8_lossy(outcome->error_output)));
    // The server program must be a plain executable file inside the unpacked tree.
    struct stat st {};
    // lstat does not follow a symbolic link, so a link named bin/ollama is not a regular file here
    // and is refused.
    const fs::path program = installed_server_program(into);
    if (::lstat(program.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !(st.st_mode & S_IXUSR))
        return std::unexpected(std::string("Extract failed: the archive holds no bin/ollama program"));
    return {};
}

// Moves `fresh` to `target`; an existing copy is kept aside and put back if the move fails.
std::expected<void, std::string> swap_into_place(const fs::path& fresh, const fs::path& target) {
    std::error_code ec;
    const fs::path aside = fs::path(target.string() + ".previous");
    // A leftover from an earlier run would make the rename below fail, as a folder cannot be
    // renamed onto one that is not empty.
    fs::remove_all(aside, ec);
    const bool had_old = fs::exists(target, ec);
    if (had_old) {
        fs::rename(target, aside, ec);
        if (ec) return std::unexpected(fmt::format("Failed to install: {}", ec.message()));
    }
    fs::rename(fresh, target, ec);
    if (ec) {
        const std::string why = ec.message();
        std::error_code restore;
        if (had_old) fs::rename(aside, target, restore);
        return std::unexpected(fmt::format("Failed to install: {}", why));
    }
    // The old copy goes once the new one is in place; a failure to delete it does not fail the
    // installation.
    if (had_old) fs::remove_all(aside, ec);
    return {};
}

}  // namespace

InstallSettings build_install_settings() { return InstallSettings{runtime_download_url(), runtime_sha256()}; }

std::expected<void, std::string> install_ollama(const LocalRuntime& rt, const ipc::AppHandle& app,
                                                const InstallSettings& settings) {
    // Comes before any event, folder or request, so a build without a digest changes nothing on
    // disk.
    if (!is_sha256_hex(settings.sha256)) return std::unexpected(std::string(kNoPinnedDigest));

    progress(app, "Downloading local AI runtime...", 0, 100);
    // Made beside the final folder, so that the later rename stays on one file system; rename
    // cannot move a folder across two.
    auto work = WorkFolder::make(rt.installed_dir.parent_path());
    if (!work) return std::unexpected(fmt::format("Failed to create temp file: {}", work.error()));
    const fs::path archive = work->path() / "runtime.tgz";

    auto digest = download(rt, app, settings, archive);
    if (!digest) return std::unexpected(digest.error());
    progress(app, "Installing...");
    if (*digest != settings.sha256) return std::unexpected(std::string(kDigestMismatch));

    const fs::path unpacked = work->path() / "runtime";
    if (auto r = extract(archive, unpacked); !r) return r;

    progress(app, "Finishing installation...");
    if (auto r = swap_into_place(unpacked, rt.installed_dir); !r) return r;

    progress(app, "Starting local AI...");
    const fs::path program = installed_server_program(rt.installed_dir);
    ProcessLaunch launch{program, {"serve"}, {{"PATH", rt.search_path}}};
    (void)spawn_detached(launch);  // a server already running answers the polls just the same

    for (int attempt = 0; attempt < kReadyAttempts; ++attempt) {
        rt.wait(1s);
        if (probe(rt, 2s)) {
            (void)app.emit(events::kOllamaInstallDone, "null");
            return {};
        }
    }
    // The new runtime stays installed at this point; neither the swap nor the spawned server is
    // undone.
    return std::unexpected(
        std::string("Installation completed but the runtime is not responding. Please try again."));
}

}  // namespace vantrel::local_model
