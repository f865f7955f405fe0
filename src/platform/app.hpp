#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ipc/page_bridge.hpp"

// The window, its web view and the event loop. This header speaks plain C++
// so that the rest of the program builds and tests without a display.
namespace vantrel::platform {

// The page bridge is toolkit-free and shared with the loopback host; the
// window speaks it too.
using ipc::InvokeHandler;
using ipc::IpcBridge;
using ipc::PageConnection;
using ipc::PageReply;
using ipc::PluginCommand;

// What the setup hook and the back end hold of the running application.
class AppHandle {
public:
    virtual ~AppHandle() = default;
    // Sends an event to every page listener. Callable from any thread; events
    // sent from one thread arrive in order.
    virtual void emit(std::string_view event, std::string_view payload_json) = 0;
    // Subscribes `listener` to opened deep links for the rest of the process:
    // it gets each batch of links as a JSON array of URL texts, on the main
    // thread. Links opened before anybody subscribed are not kept.
    virtual void listen_deep_links(std::function<void(std::string_view payload_json)> listener) { (void)listener; }
};

using SetupHook = std::function<std::expected<void, std::string>(AppHandle&)>;

struct RunOptions {
    // Save a PNG of the window once the page has loaded, then exit 0.
    std::optional<std::string> screenshot_path;
    // Print "page-loaded <ms>" on standard output when the page has loaded
    // (milliseconds since the process started).
    bool report_load = false;
    // Test hook: once the page has loaded, run this file's JavaScript as the
    // body of an async function in the page, print "result <json>" (or
    // "error <message>") on standard output and exit 0 (or 1).
    // A page that replaces itself while the script runs (sign-in, sign-out)
    // runs it again once the new page has loaded; a script that spans such
    // reloads keeps its place in the page's session storage.
    std::optional<std::string> test_script;
    // Test builds only: a WebDriver session (WebKitWebDriver) drives the
    // window's web view.
    bool automation = false;
};

// Builds the window and runs the event loop on the calling (main) thread.
// The setup hook runs once, on a thread of its own while the window is built,
// and before any application command is served (those the page sends earlier
// wait for it); its failure ends the process with status 101. Page calls go
// through an IpcBridge whose application commands go to `invoke` and whose
// host commands are those `host` declares and grants. Closing
// the window ends the process with status 0. Returns only when the
// application cannot be built, with the reason.
std::expected<void, std::string> run_application(const SetupHook& setup, InvokeHandler invoke,
                                                 ipc::HostAccess host,
                                                 const RunOptions& options);

// The granted queries of the host itself (application identity, window state)
// that every page transport serves the same way.
void add_core_plugin_commands(IpcBridge& bridge);

}  // namespace vantrel::platform
