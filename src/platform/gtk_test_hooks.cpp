// What headless runs ask of the window: the load report, a test script run in
// the page, and a screenshot taken once the page reports its first real frame.

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/gtk_host.hpp"

namespace vantrel::platform::gtk {
namespace {

const auto process_start = std::chrono::steady_clock::now();

constexpr std::string_view kFirstPaintMessage = "first-paint";
constexpr guint kPaintDeadlineSeconds = 60;

[[noreturn]] void screenshot_failed(const Host& host, const char* reason) {
    std::fprintf(stderr, "Failed to save screenshot to %s: %s\n", host.options.screenshot_path->c_str(), reason);
    exit_now(1);
}

// The picture is drawn by the web view itself from the frame the page has
// just reported, so it cannot catch the window before its first paint.
// Like the test script, it waits for start-up to have finished.
void take_screenshot(Host& host) {
    if (!host.options.screenshot_path || !host.painted || !host.started || host.screenshot_started) return;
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

// A page that never paints must not leave a headless run hanging.
gboolean on_paint_overdue(gpointer data) {
    auto* host = static_cast<Host*>(data);
    if (!host->screenshot_started) screenshot_failed(*host, "the page did not report its first paint");
    return G_SOURCE_REMOVE;
}

// Enough for a journey of sign-ins and sign-outs; a script whose page
// reloads for ever ends here instead.
constexpr int kMaxTestScriptRuns = 50;

void run_test_script(Host& host) {
    gchar* body = nullptr;
    if (!g_file_get_contents(host.options.test_script->c_str(), &body, nullptr, nullptr)) {
        std::printf("error cannot read %s\n", host.options.test_script->c_str());
        exit_now(1);
    }
    if (++host.script_runs > kMaxTestScriptRuns) {
        std::printf("error the page was replaced %d times while the script ran\n", kMaxTestScriptRuns);
        exit_now(1);
    }
    struct Run {
        Host* host;
        std::weak_ptr<WebViewPage> page;
    };
    webkit_web_view_call_async_javascript_function(
        host.view, body, -1, nullptr, nullptr, nullptr, nullptr,
        +[](GObject* view, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Run> run(static_cast<Run*>(data));
            GError* error = nullptr;
            JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
            if (!value) {
                // Not the script's own failure when its page was replaced
                // under it (a sign-in reloads the page): it runs again there.
                const auto page = run->page.lock();
                const bool loading = webkit_web_view_is_loading(WEBKIT_WEB_VIEW(view));
                if (!page || !page->current || loading) {
                    g_clear_error(&error);
                    if (loading)
                        run->host->script_awaits_load = true;
                    else
                        run_test_script(*run->host);
                    return;
                }
                std::printf("error %s\n", error ? error->message : "unknown");
                exit_now(1);
            }
            char* json = jsc_value_to_json(value, 0);
            std::printf("result %s\n", json ? json : "null");
            exit_now(0);
        },
        new Run{&host, host.page});
    g_free(body);
}

// Starts the script once the page has loaded and start-up has finished, so that
// a run never reports success before start-up could still fail.
void start_test_script(Host& host) {
    if (!host.options.test_script || !host.load_reported || !host.started || host.test_script_started) return;
    host.test_script_started = true;
    run_test_script(host);
}

}  // namespace

// The page reports its first real frame once; only our own page is heard.
void on_paint_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    auto* host = static_cast<Host*>(data);
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!host->options.screenshot_path || !is_own_page(webkit_web_view_get_uri(host->view))) return;
    if (!jsc_value_is_string(value)) return;
    char* text = jsc_value_to_string(value);
    const bool first_paint = text && std::string_view(text) == kFirstPaintMessage;
    g_free(text);
    if (!first_paint) return;
    host->painted = true;
    take_screenshot(*host);
}

void on_first_load(Host& host) {
    if (host.options.report_load) {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - process_start);
        std::printf("page-loaded %lld\n", static_cast<long long>(ms.count()));
        std::fflush(stdout);
    }
    start_test_script(host);
    // The picture itself waits for the page's first-paint report.
    if (host.options.screenshot_path) g_timeout_add_seconds(kPaintDeadlineSeconds, on_paint_overdue, &host);
}

void on_started(Host& host) {
    host.started = true;
    start_test_script(host);
    take_screenshot(host);
}

void on_load_finished(Host& host) {
    if (!host.script_awaits_load) return;
    host.script_awaits_load = false;
    run_test_script(host);
}

}  // namespace vantrel::platform::gtk
