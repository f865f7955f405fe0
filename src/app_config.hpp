#pragma once

#include <string>
#include <string_view>

// What is fixed about the application when it is built: identity, the one
// window, and the page's content-security policy.
namespace vantrel::config {

inline constexpr std::string_view kProductName = "Vantrel";
inline constexpr std::string_view kVersion = "0.1.0";
inline constexpr std::string_view kIdentifier = "com.morvelin.vantrel-app";

struct WindowConfig {
    std::string_view label;
    std::string_view title;
    std::string_view url;  // embedded asset the window opens
    int width;
    int height;
    int min_width;
    int min_height;
    bool centered;
    bool resizable;
};

inline constexpr WindowConfig kMainWindow{
    .label = "main",
    .title = "Vantrel",
    .url = "index.html",
    .width = 1280,
    .height = 850,
    .min_width = 1024,
    .min_height = 700,
    .centered = true,
    .resizable = true,
};

// The configured policy text, before the per-document additions the asset
// server makes (script hashes).
std::string content_security_policy();

// Whether the web view may be driven by WebDriver (`--automation`). Only the
// builds made for tests, those that admit loopback origins, say yes.
bool web_automation_allowed();

}  // namespace vantrel::config
