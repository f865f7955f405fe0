// Process: restart (the same program file with the same arguments, in place
// of this process) and exit.

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "deep_link.hpp"
#include "platform/plugins.hpp"
#include "plugins/host_commands.hpp"
#include "updater/feed.hpp"

namespace vantrel::platform {

const std::vector<std::string>& process_arguments() {
    static const std::vector<std::string> arguments = [] {
        std::vector<std::string> out;
        std::ifstream in("/proc/self/cmdline", std::ios::binary);
        const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::size_t start = 0;
        while (start < all.size()) {
            const auto end = all.find('\0', start);
            out.push_back(all.substr(start, end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return out;
    }();
    return arguments;
}

void add_process_plugin(IpcBridge& bridge) {
    // Resolved now, before an update can replace the file.
    (void)process_arguments();
    (void)updater::installed_executable();

    bridge.add_plugin_command(plugins::host::process_restart.name, [](const std::string&, PageReply reply) {
        on_main_thread([reply = std::move(reply)] {
            // Links are not passed on: the restarted program would open them again.
            const auto args = without_deep_links(process_arguments());
            const auto& exe = updater::installed_executable();
            std::vector<char*> argv;
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            if (argv.empty()) argv.push_back(const_cast<char*>(exe.c_str()));
            argv.push_back(nullptr);
            std::fflush(stdout);
            std::fflush(stderr);
            // The new program replaces this one; the window and the web
            // processes go with the old image (their channels close on exec).
            ::execv(exe.c_str(), argv.data());
            reply(false, std::string("Failed to restart the application: ") + std::strerror(errno));
        });
    });
    bridge.add_plugin_command("plugin:process|exit", [](const std::string& args_json, PageReply) {
        const auto args = nlohmann::json::parse(args_json, nullptr, false);
        int code = 0;
        if (args.is_object() && args.contains("code") && args["code"].is_number_integer()) code = args["code"].get<int>();
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(code);
    });
}

}  // namespace vantrel::platform
