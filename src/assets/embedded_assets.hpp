#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// The built front end, carried inside the executable. Each file is stored
// brotli-compressed; the table below is generated at build time.
namespace vantrel::assets {

struct EmbeddedAsset {
    std::string_view path;  // "/index.html", "/assets/index-….js"
    std::string_view mime;  // bare MIME type, e.g. "text/javascript"
    std::size_t offset;     // into embedded_blob()
    std::size_t compressed_size;
    std::size_t size;       // served (decompressed) size
};

std::span<const EmbeddedAsset> embedded_assets();
std::string_view embedded_blob();

// "'sha256-…'" for every embedded script file, for the page's script-src.
std::span<const std::string_view> script_hashes();

// The 32 × 32 default window icon (PNG).
std::span<const unsigned char> default_window_icon_png();

}  // namespace vantrel::assets
