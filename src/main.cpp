#include <cstdio>
#include <cstring>
#include <string_view>

#include "lib.hpp"

int main(int argc, char** argv) {
    vantrel::platform::RunOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--screenshot" && i + 1 < argc) {
            options.screenshot_path = argv[++i];
        } else if (arg == "--test-script" && i + 1 < argc) {
            options.test_script = argv[++i];
        } else if (arg == "--report-load") {
            options.report_load = true;
        }
        // Anything else (an opened vantrel:// link, say) belongs to the deep-link handling.
    }
    vantrel::run(options);
    return 0;
}
