// GTK 3 + WebKitGTK 4.1 host: the one window, its web view serving the
// embedded page from the app:// scheme, and the event loop.

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <openssl/crypto.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app_config.hpp"
#include "asset_server.hpp"
#include "assets/embedded_assets.hpp"
#include "ipc/args.hpp"
#include "event_table.hpp"
#include "platform/app.hpp"
#include "platform/file_drop.hpp"
#include "platform/plugins.hpp"

namespace vantrel::platform {
namespace {

constexpr const char* kScheme = "app";
constexpr const char* kOrigin = "app://localhost/";

const auto process_start = std::chrono::steady_clock::now();

constexpr const char* kChannel = "vantrel";
// One-way channel on which the page reports its first real frame.
constexpr const char* kPaintChannel = "vantrelPaint";
constexpr std::string_view kFirstPaintMessage = "first-paint";
constexpr guint kPaintDeadlineSeconds = 60;

struct Host;

bool is_own_page(const char* uri);

// The page currently loaded in the main window. A new one is made for every
// navigation, so callbacks registered by an earlier page never fire again.
class WebViewPage final : public PageConnection {
public:
    explicit WebViewPage(WebKitWebView* view) : view_(view) { g_object_ref(view_); }
    ~WebViewPage() override {
        // The last reference may be dropped on a worker thread.
        g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, +[](gpointer v) -> gboolean {
            g_object_unref(v);
            return G_SOURCE_REMOVE;
        }, view_, nullptr);
    }

    std::string_view window_label() const override { return config::kMainWindow.label; }
    // Asked on the main thread while a message of this page is handled.
    bool local_origin() const override { return is_own_page(webkit_web_view_get_uri(view_)); }

    void deliver(std::uint32_t handler, std::string_view event, std::uint32_t event_id,
                 std::string_view payload_json) override {
        std::string script = "window.__VANTREL_IPC__&&window.__VANTREL_IPC__.runCallback(" + std::to_string(handler) +
                             ",{event:" + nlohmann::json(std::string(event)).dump() + ",id:" +
                             std::to_string(event_id) + ",payload:" + std::string(payload_json) + "})";
        struct Job {
            std::weak_ptr<WebViewPage> page;
            std::string script;
        };
        auto* job = new Job{weak_from_this(), std::move(script)};
        g_main_context_invoke_full(
            nullptr, G_PRIORITY_DEFAULT,
            +[](gpointer data) -> gboolean {
                auto* j = static_cast<Job*>(data);
                if (auto page = j->page.lock(); page && page->current)
                    webkit_web_view_evaluate_javascript(page->view_, j->script.c_str(), -1, nullptr, nullptr,
                                                        nullptr, nullptr, nullptr);
                return G_SOURCE_REMOVE;
            },
            job, +[](gpointer data) { delete static_cast<Job*>(data); });
    }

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
    bool screenshot_started = false;
    std::unique_ptr<IpcBridge> bridge;
    std::shared_ptr<WebViewPage> page;

    void new_page() {
        if (page) {
            page->current = false;
            bridge->forget_page(page.get());
        }
        page = std::make_shared<WebViewPage>(view);
        page->set_self(page);
    }
};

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

bool is_own_page(const char* uri) { return uri && std::string_view(uri).starts_with(kOrigin); }

// The channel is visible to every frame of the view and WebKit does not say
// which frame posted a message. So the top frame of our own page, and only
// it, gets a script that adds this per-run key to each message; a message
// without it came from some other frame and is refused.
const std::string& frame_key() {
    static const std::string key = [] {
        unsigned char bytes[24];
        std::size_t got = 0;
        while (got < sizeof bytes) {
            const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) std::abort();  // no randomness: nothing below could be trusted
            got += static_cast<std::size_t>(n);
        }
        static constexpr char hex[] = "0123456789abcdef";
        std::string out;
        for (unsigned char b : bytes) {
            out += hex[b >> 4];
            out += hex[b & 15];
        }
        return out;
    }();
    return key;
}

std::string frame_key_script() {
    return std::string(R"JS((() => {
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.)JS") + kChannel +
           R"JS(;
  if (!channel) return;
  const post = channel.postMessage.bind(channel);
  // Writable, so the page's own code may wrap it in turn (its wrappers call through this one).
  Object.defineProperty(channel, "postMessage", {
    value: (message) => post(Object.assign({}, message, { frameKey: ")JS" + frame_key() + R"JS(" })),
    writable: true,
  });
})();)JS";
}

// Whether a message carries the key of our own top frame.
bool from_own_frame(JSCValue* message) {
    if (!jsc_value_is_object(message)) return false;
    JSCValue* key = jsc_value_object_get_property(message, "frameKey");
    bool same = false;
    if (jsc_value_is_string(key)) {
        char* text = jsc_value_to_string(key);
        const std::string_view offered = text ? text : "";
        same = offered.size() == frame_key().size() &&
               CRYPTO_memcmp(offered.data(), frame_key().data(), offered.size()) == 0;
        g_free(text);
    }
    g_object_unref(key);
    return same;
}

// Ends the process without running static destructors, so no worker thread
// can race the teardown of state it still uses.
[[noreturn]] void exit_now(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(status);
}

void serve_scheme_request(WebKitURISchemeRequest* request, gpointer) {
    const char* path = webkit_uri_scheme_request_get_path(request);
    auto served = assets::serve_asset(path ? path : "");
    if (!served) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "asset not found");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    const gsize size = served->body.size();
    auto* body = new std::string(std::move(served->body));
    GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                               [](gpointer p) { delete static_cast<std::string*>(p); }, body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    g_bytes_unref(bytes);

    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
    g_object_unref(stream);
    // WebKit needs the type both ways: as the response's content type for
    // navigations and as a header for strict MIME checks of scripts and styles.
    webkit_uri_scheme_response_set_content_type(response, served->mime.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    const std::string content_type =
        served->mime.starts_with("text/") ? served->mime + "; charset=utf-8" : served->mime;
    soup_message_headers_append(headers, "Content-Type", content_type.c_str());
    if (served->content_security_policy)
        soup_message_headers_append(headers, "Content-Security-Policy", served->content_security_policy->c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
}

std::string app_folder(const char* base) {
    return std::string(base) + "/" + std::string(config::kIdentifier);
}

void set_default_icon() {
    const auto png = assets::default_window_icon_png();
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (!loader) return;
    if (gdk_pixbuf_loader_write(loader, png.data(), png.size(), nullptr) && gdk_pixbuf_loader_close(loader, nullptr)) {
        if (GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader)) gtk_window_set_default_icon(icon);
    }
    g_object_unref(loader);
}

[[noreturn]] void screenshot_failed(const Host& host, const char* reason) {
    std::fprintf(stderr, "Failed to save screenshot to %s: %s\n", host.options.screenshot_path->c_str(), reason);
    exit_now(1);
}

// The picture is drawn by the web view itself from the frame the page has
// just reported, so it cannot catch the window before its first paint.
void take_screenshot(Host& host) {
    if (host.screenshot_started) return;
    host.screenshot_started = true;
    webkit_web_view_get_snapshot(
        host.view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        +[](GObject* view, GAsyncResult* result, gpointer data) {
            auto* host = static_cast<Host*>(data);
            GError* error = nullptr;
            cairo_surface_t* shot = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, &error);
            if (!shot) screenshot_failed(*host, error ? error->message : "the page could not be drawn");
            const cairo_status_t status = cairo_surface_write_to_png(shot, host->options.screenshot_path->c_str());
            cairo_surface_destroy(shot);
            if (status != CAIRO_STATUS_SUCCESS) screenshot_failed(*host, cairo_status_to_string(status));
            std::printf("screenshot %s\n", host->options.screenshot_path->c_str());
            exit_now(0);
        },
        &host);
}

// The page reports its first real frame once; only our own page is heard.
void on_paint_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    auto* host = static_cast<Host*>(data);
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!host->options.screenshot_path || !is_own_page(webkit_web_view_get_uri(host->view))) return;
    if (!jsc_value_is_string(value)) return;
    char* text = jsc_value_to_string(value);
    const bool first_paint = text && std::string_view(text) == kFirstPaintMessage;
    g_free(text);
    if (first_paint) take_screenshot(*host);
}

// A page that never paints must not leave a headless run hanging.
gboolean on_paint_overdue(gpointer data) {
    auto* host = static_cast<Host*>(data);
    if (!host->screenshot_started) screenshot_failed(*host, "the page did not report its first paint");
    return G_SOURCE_REMOVE;
}

void run_test_script(Host& host) {
    gchar* body = nullptr;
    if (!g_file_get_contents(host.options.test_script->c_str(), &body, nullptr, nullptr)) {
        std::printf("error cannot read %s\n", host.options.test_script->c_str());
        exit_now(1);
    }
    webkit_web_view_call_async_javascript_function(
        host.view, body, -1, nullptr, nullptr, nullptr, nullptr,
        +[](GObject* view, GAsyncResult* result, gpointer) {
            GError* error = nullptr;
            JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
            if (!value) {
                std::printf("error %s\n", error ? error->message : "unknown");
                exit_now(1);
            }
            char* json = jsc_value_to_json(value, 0);
            std::printf("result %s\n", json ? json : "null");
            exit_now(0);
        },
        nullptr);
    g_free(body);
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* host = static_cast<Host*>(data);
    if (event == WEBKIT_LOAD_COMMITTED) host->new_page();
    if (event != WEBKIT_LOAD_FINISHED || host->load_reported) return;
    host->load_reported = true;
    if (host->options.report_load) {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - process_start);
        std::printf("page-loaded %lld\n", static_cast<long long>(ms.count()));
        std::fflush(stdout);
    }
    if (host->options.test_script) run_test_script(*host);
    // The picture itself waits for the page's first-paint report.
    if (host->options.screenshot_path) g_timeout_add_seconds(kPaintDeadlineSeconds, on_paint_overdue, host);
}

// A page call: {cmd, args} from the page's bridge. Answered from the main
// thread whenever the command finishes, with the reply's JSON text or an
// error whose message is the command's error text.
gboolean on_page_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
    auto* host = static_cast<Host*>(data);
    webkit_script_message_reply_ref(reply);
    JSCContext* js = jsc_value_get_context(value);
    g_object_ref(js);
    auto answer = [reply, js](bool ok, std::string text) {
        struct Job {
            WebKitScriptMessageReply* reply;
            JSCContext* js;
            bool ok;
            std::string text;
        };
        auto* job = new Job{reply, js, ok, std::move(text)};
        g_main_context_invoke_full(
            nullptr, G_PRIORITY_DEFAULT,
            +[](gpointer d) -> gboolean {
                auto* j = static_cast<Job*>(d);
                if (j->ok) {
                    JSCValue* result = jsc_value_new_string(j->js, j->text.c_str());
                    webkit_script_message_reply_return_value(j->reply, result);
                    g_object_unref(result);
                } else {
                    webkit_script_message_reply_return_error_message(j->reply, j->text.c_str());
                }
                return G_SOURCE_REMOVE;
            },
            job, +[](gpointer d) {
                auto* j = static_cast<Job*>(d);
                webkit_script_message_reply_unref(j->reply);
                g_object_unref(j->js);
                delete j;
            });
    };

    // Only our own page may reach the back end.
    if (!is_own_page(webkit_web_view_get_uri(host->view)) || !host->page || !from_own_frame(value)) {
        answer(false, "Command not allowed from this page");
        return TRUE;
    }
    char* text = jsc_value_to_json(value, 0);
    auto message = ipc::parse_call_envelope(text ? text : "", /*objects_only=*/true);
    g_free(text);
    if (!message) {
        answer(false, message.error().too_deep ? ipc::too_deep_call_text() : "invalid invoke message");
        return TRUE;
    }
    host->bridge->handle(host->page, message->cmd, std::move(message->args_json), answer);
    return TRUE;
}

// Keeps every frame of the view on our own assets: an outside address asked
// for by a link or a script is never loaded into the window.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string_view target = uri ? uri : "";
    if (is_own_page(uri) || target == "about:blank" || target.starts_with("app://localhost")) return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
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
    for (const char* source : {key_script.c_str(), kOpenerPageScript, kDialogPageScript, kNotificationPageScript}) {
        WebKitUserScript* script =
            webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                   own_pages, nullptr);
        webkit_user_content_manager_add_script(content, script);
        webkit_user_script_unref(script);
    }

    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                              content, nullptr));
    g_object_unref(context);
    g_object_unref(content);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_enable_javascript(settings, TRUE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    return view;
}

// The window queries the page may make. Answered on the main thread, where
// GTK lives.
void add_window_plugin_commands(IpcBridge& bridge, Host& host) {
    auto on_main = [](std::function<std::string()> query) {
        return [query](const std::string&, PageReply reply) {
            struct Job {
                std::function<std::string()> query;
                PageReply reply;
            };
            g_main_context_invoke_full(
                nullptr, G_PRIORITY_DEFAULT,
                +[](gpointer d) -> gboolean {
                    auto* j = static_cast<Job*>(d);
                    j->reply(true, j->query());
                    return G_SOURCE_REMOVE;
                },
                new Job{query, std::move(reply)}, +[](gpointer d) { delete static_cast<Job*>(d); });
        };
    };
    GtkWindow* const* window = reinterpret_cast<GtkWindow* const*>(&host.window);
    const auto size = [window](bool outer) {
        int w = 0, h = 0;
        gtk_window_get_size(*window, &w, &h);
        const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(*window));
        (void)outer;
        return "{\"width\":" + std::to_string(w * scale) + ",\"height\":" + std::to_string(h * scale) + "}";
    };
    const auto position = [window]() {
        int x = 0, y = 0;
        gtk_window_get_position(*window, &x, &y);
        return "{\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) + "}";
    };
    const auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
    bridge.add_plugin_command("plugin:window|title", on_main([window] {
        return nlohmann::json(std::string(gtk_window_get_title(*window) ? gtk_window_get_title(*window) : "")).dump();
    }));
    bridge.add_plugin_command("plugin:window|inner_size", on_main([size] { return size(false); }));
    bridge.add_plugin_command("plugin:window|outer_size", on_main([size] { return size(true); }));
    bridge.add_plugin_command("plugin:window|inner_position", on_main(position));
    bridge.add_plugin_command("plugin:window|outer_position", on_main(position));
    bridge.add_plugin_command("plugin:window|scale_factor", on_main([window] {
        return std::to_string(gtk_widget_get_scale_factor(GTK_WIDGET(*window))) + ".0";
    }));
    bridge.add_plugin_command("plugin:window|is_maximized", on_main([window, flag] {
        return flag(gtk_window_is_maximized(*window));
    }));
    bridge.add_plugin_command("plugin:window|is_minimized", on_main([window, flag] {
        GdkWindow* w = gtk_widget_get_window(GTK_WIDGET(*window));
        return flag(w && (gdk_window_get_state(w) & GDK_WINDOW_STATE_ICONIFIED));
    }));
    bridge.add_plugin_command("plugin:window|is_fullscreen", on_main([window, flag] {
        GdkWindow* w = gtk_widget_get_window(GTK_WIDGET(*window));
        return flag(w && (gdk_window_get_state(w) & GDK_WINDOW_STATE_FULLSCREEN));
    }));
    bridge.add_plugin_command("plugin:window|is_focused", on_main([window, flag] {
        return flag(gtk_window_is_active(*window));
    }));
    bridge.add_plugin_command("plugin:window|is_visible", on_main([window, flag] {
        return flag(gtk_widget_get_visible(GTK_WIDGET(*window)));
    }));
    bridge.add_plugin_command("plugin:window|is_resizable", on_main([window, flag] {
        return flag(gtk_window_get_resizable(*window));
    }));
    bridge.add_plugin_command("plugin:window|is_decorated", on_main([window, flag] {
        return flag(gtk_window_get_decorated(*window));
    }));
    for (const char* name : {"plugin:window|is_maximizable", "plugin:window|is_minimizable",
                             "plugin:window|is_closable", "plugin:window|is_enabled"})
        bridge.add_plugin_command(name, [](const std::string&, PageReply reply) { reply(true, "true"); });
    bridge.add_plugin_command("plugin:window|is_always_on_top",
                              [](const std::string&, PageReply reply) { reply(true, "false"); });
    bridge.add_plugin_command("plugin:window|internal_toggle_maximize", on_main([window] {
        if (gtk_window_is_maximized(*window)) gtk_window_unmaximize(*window);
        else gtk_window_maximize(*window);
        return std::string("null");
    }));
}

}  // namespace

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
                                                 const RunOptions& options) {
    // The DMA-BUF renderer costs ~75 MB and buys nothing for a page like ours.
    ::setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
    // A launch that only brings a link to the running instance ends here.
    start_deep_links();
    if (!gtk_init_check(nullptr, nullptr)) return std::unexpected(std::string("failed to initialize gtk"));

    static Host host;
    host.options = options;
    host.bridge = std::make_unique<IpcBridge>(std::move(invoke));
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
    add_opener_plugin(*host.bridge);
    add_dialog_plugin(*host.bridge, plugin_host);
    report_startup_deep_links();  // nobody listens yet: such links are dropped
    add_notification_plugin(*host.bridge);
    add_updater_plugin(*host.bridge, plugin_host);
    add_process_plugin(*host.bridge);
    set_default_icon();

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

    // The page may start loading, but nothing it asks of the back end is
    // served before the hook has returned: both run on this thread.
    GtkAppHandle handle(*host.bridge);
    if (auto ready = setup(handle); !ready) {
        std::fprintf(stderr, "Failed to setup app: error encountered during setup hook: %s\n", ready.error().c_str());
        exit_now(101);
    }

    gtk_main();
    exit_now(0);
}

}  // namespace vantrel::platform
