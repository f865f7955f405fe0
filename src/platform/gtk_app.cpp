// GTK 3 + WebKitGTK 4.1 host: the one window, its web view serving the
// embedded page from the app:// scheme, and the event loop.

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app_config.hpp"
#include "asset_server.hpp"
#include "assets/embedded_assets.hpp"
#include "platform/app.hpp"

namespace vantrel::platform {
namespace {

constexpr const char* kScheme = "app";
constexpr const char* kOrigin = "app://localhost/";

const auto process_start = std::chrono::steady_clock::now();

class GtkAppHandle final : public AppHandle {};

struct Host {
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    RunOptions options;
    bool load_reported = false;
};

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

gboolean take_screenshot(gpointer data) {
    auto* host = static_cast<Host*>(data);
    GdkWindow* gdk_window = gtk_widget_get_window(host->window);
    const int width = gtk_widget_get_allocated_width(host->window);
    const int height = gtk_widget_get_allocated_height(host->window);
    GdkPixbuf* shot = gdk_window ? gdk_pixbuf_get_from_window(gdk_window, 0, 0, width, height) : nullptr;
    GError* error = nullptr;
    if (!shot || !gdk_pixbuf_save(shot, host->options.screenshot_path->c_str(), "png", &error, nullptr)) {
        std::fprintf(stderr, "Failed to save screenshot to %s: %s\n", host->options.screenshot_path->c_str(),
                     error ? error->message : "the window could not be read");
        exit_now(1);
    }
    g_object_unref(shot);
    std::printf("screenshot %s\n", host->options.screenshot_path->c_str());
    exit_now(0);
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* host = static_cast<Host*>(data);
    if (event != WEBKIT_LOAD_FINISHED || host->load_reported) return;
    host->load_reported = true;
    if (host->options.report_load) {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - process_start);
        std::printf("page-loaded %lld\n", static_cast<long long>(ms.count()));
        std::fflush(stdout);
    }
    // Give the page a few frames to paint before the picture is taken.
    if (host->options.screenshot_path) g_timeout_add(800, take_screenshot, host);
}

WebKitWebView* create_web_view() {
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

    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
    g_object_unref(context);
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_enable_javascript(settings, TRUE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    return view;
}

}  // namespace

std::expected<void, std::string> run_application(const SetupHook& setup, const RunOptions& options) {
    // The DMA-BUF renderer costs ~75 MB and buys nothing for a page like ours.
    ::setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
    if (!gtk_init_check(nullptr, nullptr)) return std::unexpected(std::string("failed to initialize gtk"));

    static Host host;
    host.options = options;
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

    host.view = create_web_view();
    g_signal_connect(host.view, "load-changed", G_CALLBACK(on_load_changed), &host);
    gtk_container_add(GTK_CONTAINER(host.window), GTK_WIDGET(host.view));
    gtk_widget_show_all(host.window);
    // "/" resolves to the configured document (index.html) and keeps the
    // client-side router at its root.
    webkit_web_view_load_uri(host.view, kOrigin);

    // The page may start loading, but nothing it asks of the back end is
    // served before the hook has returned: both run on this thread.
    GtkAppHandle handle;
    if (auto ready = setup(handle); !ready) {
        std::fprintf(stderr, "Failed to setup app: error encountered during setup hook: %s\n", ready.error().c_str());
        exit_now(101);
    }

    gtk_main();
    exit_now(0);
}

}  // namespace vantrel::platform
