#include "platform/gtk_automation.hpp"

#include <cstdio>
#include <string>

#include "app_config.hpp"

namespace vantrel::platform {
namespace {

// The session's new windows and tabs are all the one window: the application
// has no other, and the page inside it is what the test drives.
WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
    return *static_cast<WebKitWebView* const*>(data);
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, std::string(config::kProductName).c_str());
    unsigned major = 0, minor = 0, micro = 0;
    std::sscanf(std::string(config::kVersion).c_str(), "%u.%u.%u", &major, &minor, &micro);
    webkit_application_info_set_version(info, major, minor, micro);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), data);
    std::fprintf(stderr, "WebDriver session started\n");
}

}  // namespace

void allow_automation(WebKitWebContext* context, WebKitWebView* const* view) {
    if (!config::web_automation_allowed()) return;
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started),
                     const_cast<WebKitWebView**>(view));
}

}  // namespace vantrel::platform
