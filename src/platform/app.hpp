#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>

// The window, its web view and the event loop. This header speaks plain C++
// so that the rest of the program builds and tests without a display.
namespace vantrel::platform {

class AppHandle {
public:
    virtual ~AppHandle() = default;
};

using SetupHook = std::function<std::expected<void, std::string>(AppHandle&)>;

struct RunOptions {
    // Save a PNG of the window once the page has loaded, then exit 0.
    std::optional<std::string> screenshot_path;
    // Print "page-loaded <ms>" on standard output when the page has loaded
    // (milliseconds since the process started).
    bool report_load = false;
};

// Builds the window and runs the event loop on the calling (main) thread.
// The setup hook runs once, after the window exists and before any page
// command is served; its failure ends the process with status 101. Closing
// the window ends the process with status 0. Returns only when the
// application cannot be built, with the reason.
std::expected<void, std::string> run_application(const SetupHook& setup, const RunOptions& options);

}  // namespace vantrel::platform
