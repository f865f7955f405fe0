// The one list of commands. An entry is the command's name, its body and its
// parameters in the order the body takes them:
//   ipc::arg<T>("camelCaseKey")   an argument (std::optional<T>: may be absent or null)
//   ipc::state<T>("key")          managed state, looked up by type
//   ipc::app_handle               the application handle (events, data folder)
// Two commands are answered on the dispatching thread (sync_command); every
// other one runs as a task on the worker pool (command).

#include "command_table.hpp"

#include <fmt/format.h>

#include <vector>

#include "commands/migrations.hpp"
#include "database/connection.hpp"
#include "deep_link.hpp"

namespace vantrel {

using ipc::app_handle;
using ipc::arg;
using ipc::command;
using ipc::state;
using ipc::sync_command;

std::string greet(std::string name) {
    return fmt::format("Hello, {}! This greeting came from the Vantrel back end.", name);
}

namespace {

AuthDeepLink handle_deeplink(std::string url) { return parse_auth_deep_link(url); }

const std::vector<ipc::CommandEntry>& table() {
    static const std::vector<ipc::CommandEntry> entries = {
        sync_command("greet", greet, arg<std::string>("name")),
        sync_command("handle_deeplink", handle_deeplink, arg<std::string>("url")),
        command("migrate_add_supabase_columns", migrate_add_supabase_columns, state<DatabaseConnection>("db")),
    };
    return entries;
}

}  // namespace

std::span<const ipc::CommandEntry> command_table() { return table(); }

}  // namespace vantrel
