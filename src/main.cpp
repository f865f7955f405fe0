#include <cstdio>
#include <cstring>
#include <string_view>

#include "app_config.hpp"
#include "deep_link.hpp"
#include "lib.hpp"
#include "platform/plugins.hpp"
#ifdef VANTREL_TEST_ENDPOINTS
#include "tools/test_endpoints.hpp"
#endif

int main(int argc, char** argv) {
    // The command line is kept as it came (the deep-link handling reads its
    // links later), then links are wiped from argv: their sign-in tokens would
    // otherwise stay readable in /proc/PID/cmdline for the whole run.
    (void)vantrel::platform::process_arguments();
    vantrel::scrub_deep_link_arguments(argc, argv);

    vantrel::platform::RunOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--screenshot" && i + 1 < argc) {
            options.screenshot_path = argv[++i];
        } else if (arg == "--test-script" && i + 1 < argc) {
            options.test_script = argv[++i];
        } else if (arg == "--report-load") {
            options.report_load = true;
        } else if (arg == "--automation") {
            if (!vantrel::config::web_automation_allowed()) {
                std::fprintf(stderr, "This build cannot be driven by WebDriver.\n");
                return 2;
            }
            options.automation = true;
        }
        // Anything else (an opened vantrel:// link, say) belongs to the deep-link handling.
    }
#ifdef VANTREL_TEST_ENDPOINTS
    // The build that journeys drive: the outside services answer from loopback fakes.
    vantrel::run(options, vantrel::aim_at_test_endpoints);
#else
    vantrel::run(options);
#endif
    return 0;
}
