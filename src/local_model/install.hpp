#pragma once
// Installing the local model runtime for this user: download the vendor's archive, check it
// against the digest pinned in the build before anything is unpacked, unpack it in a private
// folder, swap it into place (the previous copy comes back if that fails) and start the server.

#include <cstdint>
#include <expected>
#include <string>

#include "local_model/runtime.hpp"

namespace vantrel {
namespace ipc {
class AppHandle;
}
}  // namespace vantrel

namespace vantrel::local_model {

struct InstallSettings {
    std::string download_url;
    std::string sha256;  // 64 hex digits; empty: the build pins none and nothing is installed
    bool https_only = true;
    std::uint64_t max_archive_bytes = 4ull << 30;
};

// The build's own address and digest.
InstallSettings build_install_settings();

inline constexpr std::string_view kNoPinnedDigest =
    "This build has no pinned SHA-256 digest for the local AI runtime, so it cannot check a download. "
    "Nothing was downloaded or installed.";
inline constexpr std::string_view kDigestMismatch =
    "Checksum verification failed: the downloaded runtime does not match the SHA-256 digest pinned in this "
    "build. Nothing was installed.";

std::expected<void, std::string> install_ollama(const LocalRuntime& rt, const ipc::AppHandle& app,
                                                const InstallSettings& settings);

}  // namespace vantrel::local_model
