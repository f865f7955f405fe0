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
// server makes (script hashes): the one below for the page's own sign-in origin.
std::string content_security_policy();

// The policy for a page that signs in at `sign_in_origin` ("https://auth.example.com.au", or ""
// for none). The hosted service's default domains are always admitted; a project on a domain of
// its own is admitted at exactly its origin (and the same host's secure web socket), and a text
// that is no plain http(s) origin admits nothing.
std::string content_security_policy_for(std::string_view sign_in_origin);

// The origin of the hosted sign-in project the page was built for, "" when it signs in at the
// stand-in: written by the build from the page's settings (VITE_SUPABASE_URL).
std::string_view page_sign_in_origin();

// Whether the web view may be driven by WebDriver (`--automation`). Only the
// builds made for tests, those that admit loopback origins, say yes.
bool web_automation_allowed();

}  // namespace vantrel::config
