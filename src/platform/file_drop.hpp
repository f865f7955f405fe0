#pragma once
// Files dropped on the web view from the desktop. The page's own drop event
// carries no path on disk, so the window takes the drop itself and hands the
// page the local path of the first dropped file, with the point of the drop
// in page coordinates. Internal to the platform layer.

#include <cstdint>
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
// the JSON of {path, x, y, url}. Drags that start inside the page are left alone.
void watch_file_drops(GtkWidget* view, std::function<void(std::string payload_json)> on_drop);

// Where the page reads the bytes of the latest dropped file (the `url` of a
// drop): under its own origin, at this prefix and the drop's random token.
inline constexpr std::string_view kDroppedFilePath = "/dropped-file/";

// The largest dropped file the page may read (the page keeps it in memory).
inline constexpr std::int64_t kMaxDroppedFileBytes = 64ll << 20;

// The file behind a dropped-file address, when `token` is the latest drop's
// and the file is still a regular file no larger than the bound: opened once,
// checked as opened. `fd` is the caller's to read from and close, and no more than `size` bytes
// of it are the drop's: the file may still be growing.
struct DroppedFileSource {
    int fd = -1;
    std::int64_t size = 0;
    std::string mime;
};
std::optional<DroppedFileSource> dropped_file_source(std::string_view token);

}  // namespace vantrel::platform
