// Drops of desktop files on the web view (see file_drop.hpp).

#include "platform/file_drop.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "hex.hpp"
#include "import/input_file.hpp"
#include "platform/gtk_host.hpp"
#include "services/crypto.hpp"

namespace vantrel::platform {
namespace {

constexpr const char* kUriList = "text/uri-list";
constexpr const char* kPendingKey = "vantrel-file-drop-pending";

struct Watch {
    std::function<void(std::string)> on_drop;
};

struct PendingDrop {
    int x;
    int y;
};

// The latest accepted drop; a new drop replaces it. Touched on the main thread only.
struct LatestDrop {
    std::string token;
    std::string path;
};
LatestDrop& latest_drop() {
    static LatestDrop latest;
    return latest;
}

bool offers_uri_list(GdkDragContext* context) {
    const GdkAtom wanted = gdk_atom_intern_static_string(kUriList);
    for (GList* t = gdk_drag_context_list_targets(context); t; t = t->next)
        if (GDK_POINTER_TO_ATOM(t->data) == wanted) return true;
    return false;
}

gboolean on_drag_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer) {
    // A drag that started in this process (text or a link inside the page) is the page's business.
    if (gtk_drag_get_source_widget(context) || !offers_uri_list(context)) return FALSE;
    g_object_set_data_full(G_OBJECT(widget), kPendingKey, new PendingDrop{x, y},
                           +[](gpointer p) { delete static_cast<PendingDrop*>(p); });
    gtk_drag_get_data(widget, context, gdk_atom_intern_static_string(kUriList), time);
    // The web view would otherwise hand the page a file without its path, or open the file itself.
    g_signal_stop_emission_by_name(widget, "drag-drop");
    return TRUE;
}

void on_drag_data_received(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint,
                           guint time, gpointer user_data) {
    auto* pending = static_cast<PendingDrop*>(g_object_steal_data(G_OBJECT(widget), kPendingKey));
    if (!pending) return;  // data the web view asked for while the drag moved
    const PendingDrop at = *pending;
    delete pending;
    g_signal_stop_emission_by_name(widget, "drag-data-received");

    std::optional<std::string> path;
    const int length = gtk_selection_data_get_length(data);
    if (length > 0) {
        const auto* bytes = reinterpret_cast<const char*>(gtk_selection_data_get_data(data));
        path = dropped_local_file(std::string_view(bytes, static_cast<std::size_t>(length)));
    }
    gtk_drag_finish(context, path.has_value(), FALSE, time);
    if (!path) {
        std::fprintf(stderr, "Ignored a drop that is not a local file\n");
        return;
    }
    // Widget pixels to the page's CSS pixels.
    const double zoom = WEBKIT_IS_WEB_VIEW(widget) ? webkit_web_view_get_zoom_level(WEBKIT_WEB_VIEW(widget)) : 1.0;
    const double scale = zoom > 0 ? zoom : 1.0;
    // The page reads the file's bytes (a drop zone that wants the file itself rather than its path)
    // from an address only this drop's payload names.
    auto token = crypto::random_bytes(24);
    if (!token) {
        std::fprintf(stderr, "Ignored a drop: %s\n", token.error().c_str());
        return;
    }
    latest_drop() = {hex_lower(std::span(reinterpret_cast<const unsigned char*>(token->data()), token->size())), *path};
    const nlohmann::json payload = {
        {"path", *path},
        {"x", static_cast<int>(std::lround(at.x / scale))},
        {"y", static_cast<int>(std::lround(at.y / scale))},
        {"url", std::string(gtk::kOrigin) + std::string(kDroppedFilePath.substr(1)) + latest_drop().token},
    };
    static_cast<Watch*>(user_data)->on_drop(payload.dump());
}

}  // namespace

std::optional<std::string> dropped_local_file(std::string_view uri_list) {
    // RFC 2483: one URI a line, lines starting with '#' are comments.
    std::string_view rest = uri_list;
    while (!rest.empty()) {
        const auto end = rest.find_first_of("\r\n");
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (line.empty() || line.front() == '#') continue;
        if (line.find('\0') != std::string_view::npos) return std::nullopt;
        const std::string uri(line);
        gchar* host = nullptr;
        gchar* file = g_filename_from_uri(uri.c_str(), &host, nullptr);  // file:// only
        const bool local = file && (!host || std::string_view(host) == "localhost");
        std::optional<std::string> out;
        if (local && g_path_is_absolute(file) && g_file_test(file, G_FILE_TEST_IS_REGULAR)) out = std::string(file);
        g_free(file);
        g_free(host);
        return out;  // only the first file counts
    }
    return std::nullopt;
}

std::optional<DroppedFileSource> dropped_file_source(std::string_view token) {
    const LatestDrop& latest = latest_drop();
    if (latest.token.empty() || token != latest.token) return std::nullopt;
    // Opened once, without waiting, and every check made on what was opened: the name may have been
    // swapped since the drop (for a pipe, a device or a larger file), and a second look-up by name
    // would read whatever stands there then.
    const import::InputFile file(latest.path);
    if (!file.ok()) return std::nullopt;
    struct stat st {};
    if (::fstat(file.fd(), &st) != 0 || st.st_size > kMaxDroppedFileBytes) return std::nullopt;
    const int fd = ::fcntl(file.fd(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    // The type from the name and, where that leaves doubt, the first bytes of the open file.
    unsigned char head[4096];
    const ssize_t got = ::pread(fd, head, sizeof head, 0);
    gchar* type = g_content_type_guess(latest.path.c_str(), head, got > 0 ? static_cast<gsize>(got) : 0, nullptr);
    gchar* mime = type ? g_content_type_get_mime_type(type) : nullptr;
    DroppedFileSource out{fd, static_cast<std::int64_t>(st.st_size), mime ? mime : "application/octet-stream"};
    g_free(mime);
    g_free(type);
    return out;
}

void watch_file_drops(GtkWidget* view, std::function<void(std::string payload_json)> on_drop) {
    auto* watch = new Watch{std::move(on_drop)};
    g_signal_connect(view, "drag-drop", G_CALLBACK(on_drag_drop), nullptr);
    g_signal_connect_data(view, "drag-data-received", G_CALLBACK(on_drag_data_received), watch,
                          +[](gpointer w, GClosure*) { delete static_cast<Watch*>(w); }, GConnectFlags(0));
}

}  // namespace vantrel::platform
