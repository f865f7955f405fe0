/* Baseline for the start-up benchmark: the least a WebKitGTK window needs to
 * show a page of the same size as ours. It serves the files of a folder from
 * a custom scheme (no compression, no policy, no bridge) and prints
 * "page-loaded" when the page has loaded. Given a script, it then runs it in
 * the page as the body of an async function, as the application's
 * --test-script does, and prints "result <json>" with its answer.
 *
 *   bare-webview <folder-with-index.html> [script.js]
 */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <stdio.h>
#include <string.h>

/* Serves local files to a web view and reports its progress on standard output. Before the GTK
   loop starts, main fills the two globals: the folder, which serve reads on each request, and the
   optional script, which on_load starts once loading finishes. The script's answer arrives later
   in on_probe_done, again on the main loop. The process ends when the window is destroyed, not
   when the result is printed. */
static const char* root;
static gchar* probe;

/* Goes by the text after the last dot, case-sensitively: "/app.min.js" gives ".js" and so
   text/javascript, while ".JS" falls through to the generic type. */
static const char* mime_for(const char* path) {
    const char* dot = strrchr(path, '.');
    if (!dot) return "application/octet-stream";
    if (!strcmp(dot, ".html")) return "text/html";
    if (!strcmp(dot, ".js")) return "text/javascript";
    if (!strcmp(dot, ".css")) return "text/css";
    if (!strcmp(dot, ".svg")) return "image/svg+xml";
    if (!strcmp(dot, ".png")) return "image/png";
    if (!strcmp(dot, ".woff2")) return "font/woff2";
    return "application/octet-stream";
}

static void serve(WebKitURISchemeRequest* request, gpointer data) {
    (void)data;
    const char* path = webkit_uri_scheme_request_get_path(request);
    if (!path || !strcmp(path, "/") || !*path) path = "/index.html";
    gchar* file = g_build_filename(root, path, NULL);
    gchar* contents = NULL;
    gsize size = 0;
    /* An unreadable path gets index.html instead. path changes with it, so a request for
       "/missing.js" is labelled text/html to match the bytes sent. */
    if (!g_file_get_contents(file, &contents, &size, NULL)) {
        g_free(file);
        file = g_build_filename(root, "index.html", NULL);
        path = "/index.html";
        g_file_get_contents(file, &contents, &size, NULL);
    }
    g_free(file);
    /* The stream takes over contents and releases it with g_free, so it must not be freed here. */
    GInputStream* stream = g_memory_input_stream_new_from_data(contents, (gssize)size, g_free);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, (gint64)size);
    webkit_uri_scheme_response_set_content_type(response, mime_for(path));
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", mime_for(path));
    /* The response takes ownership of the headers, which is why they are not released below. */
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

static void on_probe_done(GObject* view, GAsyncResult* result, gpointer data) {
    (void)data;
    GError* error = NULL;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
    if (!value) {
        printf("error %s\n", error ? error->message : "unknown");
        g_clear_error(&error);
    } else {
        char* json = jsc_value_to_json(value, 0);
        /* A script that returns undefined has no JSON form, so it prints "result null". */
        printf("result %s\n", json ? json : "null");
        g_free(json);
        g_object_unref(value);
    }
    /* Piped output is block-buffered, so without the flush a waiting reader would see nothing yet. */
    fflush(stdout);
}

static void on_load(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    (void)data;
    if (event == WEBKIT_LOAD_FINISHED) {
        printf("page-loaded\n");
        fflush(stdout);
        /* The length of -1 relies on the terminating zero that g_file_get_contents adds after the
           script. */
        if (probe)
            webkit_web_view_call_async_javascript_function(view, probe, -1, NULL, NULL, NULL, NULL, on_probe_done, NULL);
    }
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: bare-webview <folder> [script.js]\n");
        return 2;
    }
    root = argv[1];
    if (argc > 2 && !g_file_get_contents(argv[2], &probe, NULL, NULL)) {
        fprintf(stderr, "cannot read %s\n", argv[2]);
        return 2;
    }
    /* FALSE keeps a value already set in the environment. */
    g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
    gtk_init(&argc, &argv);
    WebKitWebContext* context = webkit_web_context_new();
    webkit_web_context_register_uri_scheme(context, "app", serve, NULL, NULL);
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), "app");
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 850);
    GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, NULL));
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load), NULL);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    gtk_container_add(GTK_CONTAINER(window), view);
    gtk_widget_show_all(window);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "app://localhost/");
    gtk_main();
    return 0;
}
