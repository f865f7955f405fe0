// Opener: URLs and folders through the desktop's default handlers.

#include <thread>

#include "plugins/desktop_plugins.hpp"
#include "plugins/host_commands.hpp"
#include "plugins/plugin_args.hpp"

namespace vantrel::plugins {

// Does nothing without the `vantrel` message channel, and leaves clicks that a page handler has
// already cancelled alone. composedPath runs from the innermost node outwards, so the nearest link
// wins. preventDefault waits until the scheme has passed: a `_blank` link to an `ftp:` address
// keeps its normal behaviour, while an `https:` one is cancelled here and posted as open_url.
const char* const kOpenerPageScript = R"JS(
(function () {
  var channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.vantrel;
  if (!channel) return;
  var outside = ['http:', 'https:', 'mailto:', 'tel:'];
  window.addEventListener('click', function (e) {
    if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.altKey) return;
    var path = typeof e.composedPath === 'function' ? e.composedPath() : [];
    var anchor = null;
    for (var i = 0; i < path.length; i++) {
      var el = path[i];
      if (el instanceof HTMLAnchorElement && el.href) { anchor = el; break; }
    }
    if (!anchor || !(anchor.target === '_blank' || e.ctrlKey || e.shiftKey)) return;
    var url;
    try { url = new URL(anchor.href); } catch (_) { return; }
    if (outside.indexOf(url.protocol) < 0) return;
    e.preventDefault();
    channel.postMessage({ cmd: 'plugin:opener|open_url', args: { url: url.href } }).catch(function () {});
  });
})();
)JS";

// Refused arguments are answered at once on the calling thread, accepted ones from a detached
// thread. Each thread holds its own shared_ptr copy, so the Opener lives until its call returns,
// whatever the bridge does meanwhile.
void add_opener_plugin(ipc::IpcBridge& bridge, std::shared_ptr<Opener> opener) {
    bridge.add_plugin_command(host::opener_open_url.name, [opener](const std::string& args_json, ipc::PageReply reply) {
        auto args = parse_open_url_args(args_json);
        if (!args) return reply(false, args.error());
        // The page script's scheme list binds only its own clicks; a command posted directly meets
        // the scope here, before a thread starts.
        if (auto allowed = opener_check(args->url); !allowed) return reply(false, allowed.error());
        // Launching may wait on D-Bus activation of the handler.
        std::thread([opener, url = args->url, reply = std::move(reply)] {
            auto opened = opener->open_url(url);
            reply(opened.has_value(), opened ? "null" : "Failed to open " + url + ": " + opened.error());
        }).detach();
    });
    bridge.add_plugin_command("plugin:opener|reveal_item_in_dir",
                              [opener](const std::string& args_json, ipc::PageReply reply) {
        auto paths = parse_reveal_args(args_json);
        if (!paths) return reply(false, paths.error());
        std::thread([opener, paths = std::move(*paths), reply = std::move(reply)] {
            auto shown = opener->reveal(paths);
            reply(shown.has_value(), shown ? "null" : shown.error());
        }).detach();
    });
}

}  // namespace vantrel::plugins
