#include "permissions.hpp"

#include <algorithm>
#include <array>
#include <set>
#include <vector>

#include "command_table.hpp"

namespace vantrel::permissions {
namespace {

// Grants the main window's page holds for host commands that are not built
// yet, reviewed one by one. A call to one of them passes the grant and, with
// no handler, answers "Command <part after the bar> not found", as the page
// expects of a command this host lacks. When a command is built it moves to the command
// table and leaves this list; a name in both is an error (see grant_problems).
constexpr std::array<std::string_view, 59> kGrantedNotBuilt = {
    "plugin:app|register_listener",             // app lifecycle listeners (no lifecycle events are sent yet)
    "plugin:app|remove_listener",               // pairs with register_listener
    "plugin:image|from_bytes",                  // images for window and tray icons
    "plugin:image|from_path",                   // images for window and tray icons, from a file
    "plugin:image|new",                         // an image from raw pixels
    "plugin:image|rgba",                        // an image's pixels
    "plugin:image|size",                        // an image's size
    "plugin:menu|append",                       // native menus: the window has none yet
    "plugin:menu|create_default",               // native menus: the default application menu
    "plugin:menu|get",                          // native menus: an item by id
    "plugin:menu|insert",                       // native menus: insert an item
    "plugin:menu|is_checked",                   // native menus: check-item state
    "plugin:menu|is_enabled",                   // native menus: item state
    "plugin:menu|items",                        // native menus: list items
    "plugin:menu|new",                          // native menus: create one
    "plugin:menu|popup",                        // native menus: context menu at the pointer
    "plugin:menu|prepend",                      // native menus: prepend an item
    "plugin:menu|remove",                       // native menus: remove an item
    "plugin:menu|remove_at",                    // native menus: remove an item by position
    "plugin:menu|set_accelerator",              // native menus: keyboard shortcut
    "plugin:menu|set_as_app_menu",              // native menus: the application menu
    "plugin:menu|set_as_help_menu_for_nsapp",   // native menus: help menu (macOS only)
    "plugin:menu|set_as_window_menu",           // native menus: the window's menu bar
    "plugin:menu|set_as_windows_menu_for_nsapp",// native menus: window list menu (macOS only)
    "plugin:menu|set_checked",                  // native menus: check an item
    "plugin:menu|set_enabled",                  // native menus: enable an item
    "plugin:menu|set_icon",                     // native menus: item icon
    "plugin:menu|set_text",                     // native menus: item text
    "plugin:menu|text",                         // native menus: read item text
    "plugin:path|basename",                     // path helpers for chosen files
    "plugin:path|dirname",                      // path helpers: parent folder
    "plugin:path|extname",                      // path helpers: extension
    "plugin:path|is_absolute",                  // path helpers: absolute or not
    "plugin:path|join",                         // path helpers: join parts
    "plugin:path|normalize",                    // path helpers: normalise
    "plugin:path|resolve",                      // path helpers: resolve against the working folder
    "plugin:path|resolve_directory",            // path helpers: well-known folders (documents, downloads)
    "plugin:tray|get_by_id",                    // tray icon: find one
    "plugin:tray|new",                          // tray icon: create one
    "plugin:tray|remove_by_id",                 // tray icon: remove one
    "plugin:tray|set_icon",                     // tray icon: picture
    "plugin:tray|set_icon_as_template",         // tray icon: template picture (macOS only)
    "plugin:tray|set_menu",                     // tray icon: its menu
    "plugin:tray|set_show_menu_on_left_click",  // tray icon: menu on left click
    "plugin:tray|set_temp_dir_path",            // tray icon: folder for its picture files
    "plugin:tray|set_title",                    // tray icon: title
    "plugin:tray|set_tooltip",                  // tray icon: tooltip
    "plugin:tray|set_visible",                  // tray icon: show or hide
    "plugin:webview|get_all_webviews",          // web view queries: list views
    "plugin:webview|internal_toggle_devtools",  // web view: developer tools (refused in builds without them)
    "plugin:webview|webview_position",          // web view queries: position
    "plugin:webview|webview_size",              // web view queries: size
    "plugin:window|available_monitors",         // monitor queries: all monitors
    "plugin:window|current_monitor",            // monitor queries: the window's monitor
    "plugin:window|cursor_position",            // pointer position
    "plugin:window|get_all_windows",            // window list (there is one window)
    "plugin:window|monitor_from_point",         // monitor queries: monitor at a point
    "plugin:window|primary_monitor",            // monitor queries: primary monitor
    "plugin:window|theme",                      // the window's light or dark theme
};

constexpr std::string_view kMainWindow = "main";

std::vector<std::string_view> derive_grants(std::span<const ipc::CommandEntry> table,
                                            std::span<const std::string_view> not_built) {
    std::vector<std::string_view> grants(not_built.begin(), not_built.end());
    for (const auto& entry : table)
        if (entry.dispatch == ipc::Dispatch::host && entry.grant == ipc::PageGrant::granted)
            grants.push_back(entry.name);
    std::sort(grants.begin(), grants.end());
    grants.erase(std::unique(grants.begin(), grants.end()), grants.end());
    return grants;
}

const std::vector<std::string_view>& grants() {
    static const std::vector<std::string_view> derived = derive_grants(command_table(), kGrantedNotBuilt);
    return derived;
}

}  // namespace

std::span<const std::string_view> allowed_plugin_commands() { return grants(); }

std::span<const std::string_view> granted_not_built() { return kGrantedNotBuilt; }

std::vector<std::string> grant_problems(std::span<const ipc::CommandEntry> table,
                                        std::span<const std::string_view> not_built,
                                        std::span<const std::string_view> grants) {
    std::vector<std::string> problems;
    std::set<std::string_view> declared;
    for (const auto& entry : table)
        if (!declared.insert(entry.name).second) problems.push_back("declared twice: " + std::string(entry.name));
    const std::set<std::string_view> listed(not_built.begin(), not_built.end());
    if (listed.size() != not_built.size()) problems.push_back("the not-built list repeats a name");
    for (const auto name : not_built) {
        if (!ipc::is_plugin_command(name)) problems.push_back("not a host command: " + std::string(name));
        if (declared.contains(name)) problems.push_back("built but still listed as not built: " + std::string(name));
    }
    for (const auto name : grants)
        if (!declared.contains(name) && !listed.contains(name))
            problems.push_back("grant names an unknown command: " + std::string(name));
    return problems;
}

bool page_may_call(std::string_view name, std::string_view window_label, bool local_origin) {
    if (!ipc::is_plugin_command(name)) return true;
    if (!local_origin || window_label != kMainWindow) return false;
    const auto& table = grants();
    return std::binary_search(table.begin(), table.end(), name);
}

ipc::HostAccess host_access() { return {host_command_names(), page_may_call}; }

}  // namespace vantrel::permissions
