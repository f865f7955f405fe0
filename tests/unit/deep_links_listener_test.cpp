// The deep-link listener: whole-event validation, the log line without query
// or fragment, one event per link in order; and which launch arguments are
// links.

#include <gtest/gtest.h>

#include <cstdio>

#include "deep_link_listener.hpp"
#include "deep_link.hpp"
#include "web_url.hpp"

namespace {

using vantrel::parse_absolute_url;

TEST(WebUrl, ValidAbsoluteUrlsAndTheirSerialisation) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (auto [in, out] : {
             Case{"vantrel://auth/callback#access_token=T", "vantrel://auth/callback#access_token=T"},
             Case{"vantrel://auth/callback?type=signup#a=1&b=2", "vantrel://auth/callback?type=signup#a=1&b=2"},
             Case{"VANTREL://auth/callback", "vantrel://auth/callback"},
             Case{"https://Example.COM", "https://example.com/"},
             Case{"https://example.com:443/a/./b/../c", "https://example.com/a/c"},
             Case{"http://example.com:8080/x y#f g", "http://example.com:8080/x%20y#f%20g"},
             Case{"mailto:someone@example.com", "mailto:someone@example.com"},
             Case{"  vantrel://auth/callback\n", "vantrel://auth/callback"},
             Case{"http://[::1]:3000/", "http://[::1]:3000/"},
             Case{"http://127.0.0.1/", "http://127.0.0.1/"},
             Case{"vantrel:opaque", "vantrel:opaque"},
             Case{"https://user:pw@example.com/", "https://user:pw@example.com/"},
             // file: keeps its empty host: the third slash starts the path.
             Case{"file:///etc/passwd", "file:///etc/passwd"},
             Case{"FILE:///tmp/a%20b", "file:///tmp/a%20b"},
             Case{"file://localhost/etc/hosts", "file:///etc/hosts"},
             Case{"file://server/share/x", "file://server/share/x"},
             Case{"file:/etc/passwd", "file:///etc/passwd"},
             Case{"file:////double", "file:////double"},
             Case{"https:///example.com/x", "https://example.com/x"},
         }) {
        const auto got = parse_absolute_url(in);
        ASSERT_TRUE(got) << in;
        EXPECT_EQ(*got, out) << in;
    }
}

TEST(WebUrl, InvalidUrls) {
    for (const char* bad : {"", "not a url", "/relative/path", "1abc://x", "auth/callback", "http://",
                            "https://exa mple.com/", "vantrel://bad host/", "http://example.com:99999/",
                            "http://example.com:80a/", "http://[::1/", "http://1.2.3.999/", "vantrel://a<b/",
                            "http://user@/"})
        EXPECT_FALSE(parse_absolute_url(bad)) << '"' << bad << '"';
}

TEST(DeepLinkPayload, WholeArrayMustBeValid) {
    EXPECT_EQ(*vantrel::parse_deep_link_payload(R"(["vantrel://auth/callback#x=1"] )"),
              std::vector<std::string>{"vantrel://auth/callback#x=1"});
    EXPECT_TRUE(vantrel::parse_deep_link_payload("[]")->empty());
    for (const char* bad : {R"(["vantrel://auth/callback", "not a url"])", R"(["vantrel://a", 5])",
                            R"("vantrel://a")", R"(["vantrel://a"] x)", "", "{}", R"([null])"})
        EXPECT_FALSE(vantrel::parse_deep_link_payload(bad)) << bad;
}

struct Recorded {
    std::vector<std::pair<std::string, std::string>> events;
    std::string log;
};

Recorded run_listener(std::string_view payload) {
    Recorded r;
    std::FILE* log = std::tmpfile();
    vantrel::on_deep_link_opened(
        payload, [&](std::string_view e, std::string_view p) { r.events.emplace_back(e, p); }, log);
    std::rewind(log);
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, log)) > 0) r.log.append(buf, n);
    std::fclose(log);
    return r;
}

TEST(DeepLinkListener, LogsWithoutTokensAndForwardsTheFullUrl) {
    const auto r = run_listener(
        R"(["vantrel://auth/callback#access_token=T&refresh_token=R", "vantrel://auth/reset-password?token=S"])");
    EXPECT_EQ(r.log,
              "Deep link received: vantrel://auth/callback\n"
              "Deep link received: vantrel://auth/reset-password\n");
    ASSERT_EQ(r.events.size(), 2u);
    EXPECT_EQ(r.events[0], (std::pair<std::string, std::string>{
                               "deep-link-received", R"("vantrel://auth/callback#access_token=T&refresh_token=R")"}));
    EXPECT_EQ(r.events[1].second, R"("vantrel://auth/reset-password?token=S")");
    EXPECT_EQ(vantrel::deep_link_log_form("vantrel://a#b?c"), "vantrel://a");
    EXPECT_EQ(vantrel::deep_link_log_form("vantrel://a?b#c"), "vantrel://a");
}

TEST(DeepLinkListener, AnInvalidLinkDropsTheWholeEvent) {
    for (const char* payload : {R"(["vantrel://auth/callback#access_token=T", "vantrel://bad host/"])", "[]",
                                "garbage"}) {
        const auto r = run_listener(payload);
        EXPECT_TRUE(r.events.empty()) << payload;
        EXPECT_EQ(r.log, "") << payload;
    }
}

TEST(DeepLinkArguments, OnlyVantrelLinksCount) {
    using vantrel::deep_links_in;
    EXPECT_EQ(deep_links_in({"/usr/bin/vantrel", "--report-load", "vantrel://auth/callback#a=1", "VANTREL:x",
                             "https://example.com", "vantrel", "vantrelx://y"}),
              (std::vector<std::string>{"vantrel://auth/callback#a=1", "VANTREL:x"}));
    // argv[0] is the program, even when it looks like a link.
    EXPECT_TRUE(deep_links_in({"vantrel:odd-name"}).empty());
}

}  // namespace
