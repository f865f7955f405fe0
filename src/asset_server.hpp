#pragma once

#include <future>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assets/embedded_assets.hpp"

// Serves the embedded front end: path resolution with the single-page
// fallbacks, decompression, and the policy header on HTML documents.
namespace vantrel::assets {

struct ServedAsset {
    std::string path;  // the asset that answered, e.g. "/index.html"
    std::string mime;
    std::string body;
    std::optional<std::string> content_security_policy;  // HTML documents only
};

// Removes one trailing "/", percent-decodes (invalid UTF-8 becomes U+FFFD),
// maps "" to "index.html" and drops the leading "/".
std::string normalize_request_path(std::string_view request_path);

// Looks the normalized path up, then tries "<path>.html", "<path>/index.html"
// and finally "index.html".
const EmbeddedAsset* find_asset(std::string_view request_path, std::span<const EmbeddedAsset> table);

// The configured policy with the hash of every embedded script added to script-src.
std::string policy_with_script_hashes(std::string_view policy, std::span<const std::string_view> hashes);

std::optional<ServedAsset> serve_asset(std::string_view request_path);

// The addresses of the scripts and style sheets an HTML document names (its entry script, the
// chunks it preloads, its style sheets), in document order.
std::vector<std::string> named_by_document(std::string_view html);

// The page's first load asks for the document and everything it names at once, and the window
// serves them one after another on its main thread: this decompresses them on a thread of its own
// (while the window is made), and serve_asset copies them out from then on. Ready when the
// future is.
std::shared_future<void> decompress_first_load_ahead();

}  // namespace vantrel::assets
