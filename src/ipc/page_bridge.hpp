#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// What stands between a page and the back end, whatever carries the calls
// (the window's script-message channel or the loopback test host): the page
// access table, the plug-in commands, the event registry, and hand-over of
// every other call to the application's command router.
namespace vantrel::ipc {

// Answers one page call exactly once: ok with JSON text, or an error text.
using PageReply = std::function<void(bool ok, std::string text)>;

// Offered every application command; returns false for a name it does not know.
using InvokeHandler = std::function<bool(std::string_view name, std::string args_json, PageReply reply)>;

// A plug-in command's body: gets the JSON arguments, answers once.
using PluginCommand = std::function<void(const std::string& args_json, PageReply reply)>;

// One loaded page that can receive events.
class PageConnection {
public:
    virtual ~PageConnection() = default;
    virtual std::string_view window_label() const = 0;
    // True when the page came from the application's own assets.
    virtual bool local_origin() const = 0;
    // Runs the page's callback `handler` with the event. Called from any thread.
    virtual void deliver(std::uint32_t handler, std::string_view event, std::uint32_t event_id,
                         std::string_view payload_json) = 0;
};

// True when `name` is a host command ("plugin:" prefix, at least 7 bytes); every other name is
// the application's.
bool is_plugin_command(std::string_view name);

// "Command {} not allowed by ACL": the answer to a host command the page may not call.
std::string not_allowed_text(std::string_view name);

// What the application tells the bridge of the host commands, as it tells it of its own: the
// names its command table declares (a body is bound only to one of them) and whether a page may
// call one (the application's access table). The bridge itself knows no command.
struct HostAccess {
    std::vector<std::string_view> declared;
    std::function<bool(std::string_view name, std::string_view window_label, bool local_origin)> page_may_call;
};

class IpcBridge {
public:
    IpcBridge(InvokeHandler app_commands, HostAccess host);

    // Full name, e.g. "plugin:dialog|confirm". Registered before the first call.
    void add_plugin_command(std::string_view name, PluginCommand command);

    // One call from `page`. Plug-in commands are checked against the access
    // table first; application commands go to the router unchecked.
    void handle(const std::shared_ptr<PageConnection>& page, std::string_view name, std::string args_json,
                PageReply reply);

    // Sends an event to every listener of every page. Any thread.
    void emit(std::string_view event, std::string_view payload_json);

    // A page that navigated away or closed keeps no listeners.
    void forget_page(const PageConnection* page);

private:
    struct Listener {
        std::weak_ptr<PageConnection> page;
        const PageConnection* key;
        std::string event;
        std::uint32_t handler;
        std::uint32_t id;
    };

    void listen(const std::shared_ptr<PageConnection>& page, const std::string& args_json, PageReply& reply);
    void unlisten(const PageConnection* page, const std::string& args_json, PageReply& reply);
    void emit_from_page(const std::string& args_json, PageReply& reply, bool targeted);

    InvokeHandler app_commands_;
    HostAccess host_;
    std::unordered_map<std::string, PluginCommand> plugins_;
    std::mutex listeners_mutex_;
    std::vector<Listener> listeners_;
    std::uint32_t next_event_id_ = 1;
};

}  // namespace vantrel::ipc
