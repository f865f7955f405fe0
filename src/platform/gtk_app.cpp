// GTK 3 + WebKitGTK 4.1 host: the one window, its web view serving the
// embedded page from the app:// scheme, and the event loop.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "asset_server.hpp"
#include "assets/embedded_assets.hpp"
#include "event_table.hpp"
#include "ipc/startup_gate.hpp"
#include "platform/desktop_services.hpp"
#include "platform/file_drop.hpp"
#include "platform/gtk_automation.hpp"
#include "platform/gtk_host.hpp"
#include "platform/plugins.hpp"
#include "plugins/desktop_plugins.hpp"

namespace vantrel::platform {
namespace gtk {

[[noreturn]] void exit_now(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(status);
}

namespace {

class GtkAppHandle final : public AppHandle {
public:
    explicit GtkAppHandle(IpcBridge& bridge) : bridge_(bridge) {}
    void emit(std::string_view event, std::string_view payload_json) override { bridge_.emit(event, payload_json); }
    void listen_deep_links(std::function<void(std::string_view payload_json)> listener) override {
        subscribe_deep_links(std::move(listener));
    }

private:
    IpcBridge& bridge_;
};

std::string app_folder(const char* base) {
    return std::string(base) + "/" + std::string(config::kIdentifier);
}

// For windows made from now on (dialogs), and for the main window, made before it.
void set_default_icon(GtkWidget* window) {
    const auto png = assets::default_window_icon_png();
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (!loader) return;
    if (gdk_pixbuf_loader_write(loader, png.data(), png.size(), nullptr) && gdk_pixbuf_loader_close(loader, nullptr)) {
        if (GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader)) {
            gtk_window_set_default_icon(icon);
            if (window) gtk_window_set_icon(GTK_WINDOW(window), icon);
        }
    }
    g_object_unref(loader);
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* host = static_cast<Host*>(data);
    if (event == WEBKIT_LOAD_COMMITTED) host->new_page();
    if (event == WEBKIT_LOAD_FINISHED) on_load_finished(*host);
    if (event != WEBKIT_LOAD_FINISHED || host->load_reported) return;
    host->load_reported = true;
    on_first_load(*host);
    // The icon (a PNG decoded through gdk-pixbuf's loader table) waits until the page stands and
    // the loop is idle: the window shows it as soon as it is set.
    g_idle_add_full(G_PRIORITY_LOW, +[](gpointer data) -> gboolean {
        set_default_icon(static_cast<Host*>(data)->window);
        return G_SOURCE_REMOVE;
    }, host, nullptr);
}

WebKitWebView* create_web_view(Host& host) {
    const std::string data_dir = app_folder(g_get_user_data_dir()) + "/webview";
    const std::string cache_dir = app_folder(g_get_user_cache_dir()) + "/webview";
    // Fixed folders keep the page's local storage between runs.
    WebKitWebsiteDataManager* data_manager = webkit_website_data_manager_new(
        "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data_manager);
    g_object_unref(data_manager);

    webkit_web_context_register_uri_scheme(context, kScheme, serve_scheme_request, nullptr, nullptr);
    if (host.options.automation) allow_automation(context, &host.view);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_with_reply(content, kChannel, nullptr);
    g_signal_connect(content, (std::string("script-message-with-reply-received::") + kChannel).c_str(),
                     G_CALLBACK(on_page_message), &host);
    webkit_user_content_manager_register_script_message_handler(content, kPaintChannel);
    g_signal_connect(content, (std::string("script-message-received::") + kPaintChannel).c_str(),
                     G_CALLBACK(on_paint_message), &host);

    // The plug-ins' page scripts run in our own page only, before its code.
    const char* const own_pages[] = {"app://localhost/*", nullptr};
    const std::string key_script = frame_key_script();
    for (const char* source : {key_script.c_str(), plugins::kOpenerPageScript, plugins::kDialogPageScript,
                               plugins::kNotificationPageScript}) {
        WebKitUserScript* script =
            webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                   own_pages, nullptr);
        webkit_user_content_manager_add_script(content, script);
        webkit_user_script_unref(script);
    }

    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                              content, "is-controlled-by-automation",
                                              static_cast<gboolean>(host.options.automation), nullptr));
    g_object_unref(context);
    g_object_unref(content);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_enable_javascript(settings, TRUE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    return view;
}

}  // namespace
}  // namespace gtk

void on_main_thread(std::function<void()> job) {
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        +[](gpointer d) -> gboolean {
            (*static_cast<std::function<void()>*>(d))();
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(job)), +[](gpointer d) { delete static_cast<std::function<void()>*>(d); });
}

std::expected<void, std::string> run_application(const SetupHook& setup, InvokeHandler invoke,
                                                 ipc::HostAccess host_access,
                                                 const RunOptions& options) {
    using namespace gtk;
    // The DMA-BUF renderer costs ~75 MB and buys nothing for a page like ours.
    ::setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
    // A launch that only brings a link to the running instance ends here.
    start_deep_links();
    assets::decompress_first_load_ahead();
    if (!gtk_init_check(nullptr, nullptr)) return std::unexpected(std::string("failed to initialize gtk"));

    static Host host;
    host.options = options;
    static ipc::StartupGate gate(std::move(invoke));
    host.bridge = std::make_unique<IpcBridge>(
        [](std::string_view name, std::string args, PageReply reply) {
            return gate.offer(name, std::move(args), std::move(reply));
        },
        std::move(host_access));

    // The start-up steps (data folder, database, router) run beside the
    // window's construction, never between the view's first load and the main
    // loop, where they would hold up its first frames. Application commands
    // the page sends meanwhile wait at the gate; it opens on the main thread,
    // where page calls arrive.
    static GtkAppHandle handle(*host.bridge);
    std::thread([setup] {
        if (auto ready = setup(handle); !ready) {
            std::fprintf(stderr, "Failed to setup app: error encountered during setup hook: %s\n",
                         ready.error().c_str());
            exit_now(101);
        }
        on_main_thread([] {
            gate.open();
            on_started(host);
        });
    }).detach();

    add_core_plugin_commands(*host.bridge);
    add_window_plugin_commands(*host.bridge, host);

    // The plug-ins, in their registration order.
    PluginHost plugin_host;
    plugin_host.main_window = [] { return host.window ? GTK_WINDOW(host.window) : nullptr; };
    plugin_host.send_to_channel = [](std::uint32_t channel, std::string payload) {
        on_main_thread([channel, payload = std::move(payload)] {
            if (host.page) host.page->deliver(channel, "", 0, payload);
        });
    };
    plugins::add_opener_plugin(*host.bridge, make_desktop_opener());
    plugins::add_dialog_plugin(*host.bridge, make_gtk_dialogs(plugin_host.main_window));
    report_startup_deep_links();  // nobody listens yet: such links are dropped
    plugins::add_notification_plugin(*host.bridge, make_desktop_notifier());
    add_updater_plugin(*host.bridge, plugin_host);
    add_process_plugin(*host.bridge);

    const auto& cfg = config::kMainWindow;
    host.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(host.window);
    gtk_window_set_title(window, std::string(cfg.title).c_str());
    gtk_window_set_default_size(window, cfg.width, cfg.height);
    gtk_window_set_resizable(window, cfg.resizable);
    GdkGeometry hints{};
    hints.min_width = cfg.min_width;
    hints.min_height = cfg.min_height;
    gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    if (cfg.centered) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    gtk_window_set_role(window, std::string(cfg.label).c_str());
    g_signal_connect(host.window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) { gtk_main_quit(); }), nullptr);

    host.view = create_web_view(host);
    watch_file_drops(GTK_WIDGET(host.view), [](std::string payload) { host.bridge->emit(events::kWindowFileDropped, payload); });
    host.new_page();
    g_signal_connect(host.view, "load-changed", G_CALLBACK(on_load_changed), &host);
    gtk_container_add(GTK_CONTAINER(host.window), GTK_WIDGET(host.view));
    gtk_widget_show_all(host.window);
    // "/" resolves to the configured document (index.html) and keeps the
    // client-side router at its root.
    webkit_web_view_load_uri(host.view, kOrigin);

    gtk_main();
    exit_now(0);
}

}  // namespace vantrel::platform
