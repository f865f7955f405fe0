#pragma once
// The window host's parts, shared by its files: the page served from the
// app:// scheme, the page's message channel, the window's own commands, the
// test hooks and the start-up that ties them together. Internal to the
// platform layer.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <string_view>

#include "app_config.hpp"
#include "platform/app.hpp"

namespace vantrel::platform::gtk {

inline constexpr const char* kScheme = "app";
inline constexpr const char* kOrigin = "app://localhost/";
// The page's call channel (with a reply per message).
inline constexpr const char* kChannel = "vantrel";
// One-way channel on which the page reports its first real frame.
inline constexpr const char* kPaintChannel = "vantrelPaint";

// The page currently loaded in the main window. A new one is made for every
// navigation, so callbacks registered by an earlier page never fire again.
class WebViewPage final : public PageConnection {
public:
    explicit WebViewPage(WebKitWebView* view);
    ~WebViewPage() override;

    std::string_view window_label() const override { return config::kMainWindow.label; }
    // Asked on the main thread while a message of this page is handled.
    bool local_origin() const override;
    void deliver(std::uint32_t handler, std::string_view event, std::uint32_t event_id,
                 std::string_view payload_json) override;

    std::weak_ptr<WebViewPage> weak_from_this() { return self_; }
    void set_self(const std::shared_ptr<WebViewPage>& self) { self_ = self; }

    bool current = true;  // main thread only

private:
    WebKitWebView* view_;
    std::weak_ptr<WebViewPage> self_;
};

struct Host {
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    RunOptions options;
    bool load_reported = false;
    bool started = false;  // the start-up steps have finished
    bool test_script_started = false;
    bool painted = false;  // the page reported its first real frame
    bool screenshot_started = false;
    // The test script's page went away before it finished: it runs again on
    // the next page once that has loaded.
    bool script_awaits_load = false;
    int script_runs = 0;
    std::unique_ptr<IpcBridge> bridge;
    std::shared_ptr<WebViewPage> page;

    // A navigation committed: the earlier page hears nothing more.
    void new_page();
};

// Page assets and the frame key (gtk_page_assets.cpp).
bool is_own_page(const char* uri);
void serve_scheme_request(WebKitURISchemeRequest* request, gpointer);
// A script for our own top frame that signs each message with this run's key.
std::string frame_key_script();
// Whether a message carries the key of our own top frame.
bool from_own_frame(JSCValue* message);
// Keeps every frame of the view on our own assets.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer);

// The page's call channel (gtk_page_channel.cpp); `data` is the Host.
gboolean on_page_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data);

// The window's own queries (gtk_window_commands.cpp).
void add_window_plugin_commands(IpcBridge& bridge, Host& host);

// Screenshot, first-paint, load report and test script hooks (gtk_test_hooks.cpp).
// `data` is the Host.
void on_paint_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data);
// The first page load finished.
void on_first_load(Host& host);
// The start-up steps finished (main thread).
void on_started(Host& host);
// Any page load finished.
void on_load_finished(Host& host);

// Ends the process without running static destructors, so no worker thread
// can race the teardown of state it still uses.
[[noreturn]] void exit_now(int status);

}  // namespace vantrel::platform::gtk
