// Writes the command manifest: JSON (default) or, with --typescript, the
// page's declarations.
#include <cstdio>
#include <string_view>

#include "command_manifest.hpp"

int main(int argc, char** argv) {
    const bool typescript = argc > 1 && std::string_view(argv[1]) == "--typescript";
    if (argc > 2 || (argc == 2 && !typescript)) {
        std::fputs("usage: vantrel-manifest [--typescript]\n", stderr);
        return 2;
    }
    const auto text = typescript ? vantrel::command_manifest_typescript() : vantrel::command_manifest_json();
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}
