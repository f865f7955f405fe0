#include "lib.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "app_config.hpp"
#include "app_setup.hpp"
#include "env_file.hpp"

namespace vantrel {
namespace {

constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;

struct AppContext {
    std::string csp;
};

AppContext build_app_context() { return AppContext{config::content_security_policy()}; }

struct ContextJob {
    AppContext context;
    bool panicked = false;
};

// The context is built on a thread of its own with a large stack; the main
// thread waits for it, so the two never run at the same time.
AppContext build_context_on_thread() {
    ContextJob job;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kContextThreadStack);
    pthread_t thread;
    const int rc = pthread_create(
        &thread, &attr,
        [](void* arg) -> void* {
            auto* j = static_cast<ContextJob*>(arg);
            pthread_setname_np(pthread_self(), "app-context");
            try {
                j->context = build_app_context();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "context thread panicked: %s\n", e.what());
                j->panicked = true;
            } catch (...) {
                j->panicked = true;
            }
            return nullptr;
        },
        &job);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", std::strerror(rc));
        std::exit(101);
    }
    pthread_join(thread, nullptr);
    if (job.panicked) {
        std::fprintf(stderr, "the generated application context panicked during its creation\n");
        std::exit(101);
    }
    return std::move(job.context);
}

}  // namespace

std::expected<void, std::string> setup_app(platform::AppHandle&) {
    if (auto ready = setup_backend(); !ready) return std::unexpected(ready.error());
    return {};
}

void run(const platform::RunOptions& options) {
    std::error_code ec;
    const auto cwd = std::filesystem::current_path(ec);
    if (!ec) load_env_file(cwd);

    const AppContext context = build_context_on_thread();
    (void)context;

    if (auto result = platform::run_application(setup_app, options); !result) {
        std::fprintf(stderr, "Fatal: Failed to start Vantrel: %s\n", result.error().c_str());
        std::fflush(stderr);
        std::exit(1);
    }
}

}  // namespace vantrel
