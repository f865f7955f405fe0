#pragma once

// libcurl is opened on first use (see curl_library.cpp).

#include <optional>
#include <string>

namespace vantrel::net {

// Why libcurl could not be opened, or nothing when it is ready. The first call opens it.
std::optional<std::string> curl_library_error();

}  // namespace vantrel::net
