#pragma once
// Files dropped on the web view from the desktop. The page's own drop event
// carries no path on disk, so the window takes the drop itself and hands the
// page the local path of the first dropped file, with the point of the drop
// in page coordinates. Internal to the platform layer.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

typedef struct _GtkWidget GtkWidget;

namespace vantrel::platform {

// The local path of the first entry of a text/uri-list, when it is a file://
// URI naming a regular file that exists; anything else gives none.
std::optional<std::string> dropped_local_file(std::string_view uri_list);

// Takes over drops of outside files on `view`: they no longer reach the page
// as a navigation or a drop event. Each accepted drop calls `on_drop` with
// the JSON of {path, x, y}. Drags that start inside the page are left alone.
void watch_file_drops(GtkWidget* view, std::function<void(std::string payload_json)> on_drop);

}  // namespace vantrel::platform
