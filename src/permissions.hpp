#pragma once

#include <span>
#include <string>
#include <string_view>

// What the page may call of the host's own and the plug-ins' commands. The
// table is fixed at build time; the application's own commands are not
// subject to it.
namespace vantrel::permissions {

// Every "plugin:<group>|<command>" the page of window `main` may call, in
// byte order.
std::span<const std::string_view> allowed_plugin_commands();

// True when `name` is a plug-in command ("plugin:" prefix, at least 7 bytes).
bool is_plugin_command(std::string_view name);

// Whether a page call passes the table: application commands always do; a
// plug-in command only when it is granted to this window and the page was
// loaded from the application's own assets.
bool page_may_call(std::string_view name, std::string_view window_label, bool local_origin);

// "Command {} not allowed by ACL"
std::string not_allowed_text(std::string_view name);

// The opener's scope: mailto:, tel:, http:// and https:// addresses only.
bool opener_may_open(std::string_view url);

}  // namespace vantrel::permissions
