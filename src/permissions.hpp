#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ipc/command.hpp"
#include "ipc/page_bridge.hpp"

// What the page may call of the host's own and the plug-ins' commands. The
// grants are derived from the command table (its granted host commands) and
// one reviewed list of granted commands not built yet; the application's own
// commands are not subject to them.
namespace vantrel::permissions {

// Every "plugin:<group>|<command>" the page of window `main` may call, in
// byte order.
std::span<const std::string_view> allowed_plugin_commands();

// The reviewed list of granted host commands that are not built yet.
std::span<const std::string_view> granted_not_built();

// What is wrong with a set of grants against a command table and a not-built
// list: a name declared twice, a listed name that is built, a grant naming a
// command that is neither. Empty when all is well.
std::vector<std::string> grant_problems(std::span<const ipc::CommandEntry> table,
                                        std::span<const std::string_view> not_built,
                                        std::span<const std::string_view> grants);

// Whether a page call passes the table: application commands always do; a
// plug-in command only when it is granted to this window and the page was
// loaded from the application's own assets.
bool page_may_call(std::string_view name, std::string_view window_label, bool local_origin);

// What the page bridge is handed of the host commands: the table's declared names and the check
// above.
ipc::HostAccess host_access();

}  // namespace vantrel::permissions
