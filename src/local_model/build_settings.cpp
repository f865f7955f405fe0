/*
 * Turns build-time macros into functions, with a fallback where a macro is undefined.
 */
#include "local_model/build_settings.hpp"

#include <algorithm>
#include <cctype>

#ifndef VANTREL_LOCAL_RUNTIME_URL
#define VANTREL_LOCAL_RUNTIME_URL ""
#endif
#ifndef VANTREL_LOCAL_RUNTIME_SHA256
#define VANTREL_LOCAL_RUNTIME_SHA256 ""
#endif

namespace vantrel::local_model {

std::string runtime_download_url() { return VANTREL_LOCAL_RUNTIME_URL; }

std::string runtime_sha256() {
    std::string digest = VANTREL_LOCAL_RUNTIME_SHA256;
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char may hold; AB12 comes back as ab12.
    std::transform(digest.begin(), digest.end(), digest.begin(), [](unsigned char c) { return std::tolower(c); });
    return digest;
}

std::optional<std::filesystem::path> build_time_runtime_dir() {
#ifdef VANTREL_DEV_SOURCE_DIR
    return std::filesystem::path(VANTREL_DEV_SOURCE_DIR);
#else
    return std::nullopt;
#endif
}

}  // namespace vantrel::local_model
