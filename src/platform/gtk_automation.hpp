#pragma once
// WebDriver automation of the window's web view, for builds made for tests.

#include <webkit2/webkit2.h>

namespace vantrel::platform {

// Lets a WebDriver session (started by WebKitWebDriver, which launches the
// application with `--automation`) drive the one window: every browsing
// context the session asks for is `*view`, which must have been made with
// "is-controlled-by-automation". Does nothing in a build that does not allow
// automation, whatever the command line said.
void allow_automation(WebKitWebContext* context, WebKitWebView* const* view);

}  // namespace vantrel::platform
