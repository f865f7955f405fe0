#include <gtest/gtest.h>

#include <array>
#include <string>

#include "app_config.hpp"
#include "asset_server.hpp"

namespace {

using vantrel::assets::EmbeddedAsset;

constexpr std::array<EmbeddedAsset, 5> kTable = {{
    {"/assets/index-abc.css", "text/css", 0, 0, 0},
    {"/assets/index-abc.js", "text/javascript", 0, 0, 0},
    {"/docs/index.html", "text/html", 0, 0, 0},
    {"/index.html", "text/html", 0, 0, 0},
    {"/vantrel.svg", "image/svg+xml", 0, 0, 0},
}};

struct PathCase {
    const char* request;
    const char* served;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << '"' << c.request << '"'; }

class AssetPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(AssetPathTest, ResolvesWithFallbacks) {
    const auto* asset = vantrel::assets::find_asset(GetParam().request, kTable);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->path, GetParam().served);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AssetPathTest,
    ::testing::Values(PathCase{"", "/index.html"}, PathCase{"/", "/index.html"},
                      PathCase{"/know-your-numbers/revenue", "/index.html"},
                      PathCase{"/dashboard/", "/index.html"},
                      PathCase{"/assets/index-abc.css", "/assets/index-abc.css"},
                      PathCase{"/assets/index-abc.js/", "/assets/index-abc.js"},
                      PathCase{"/assets/unknown-logo.png", "/index.html"},
                      PathCase{"/%76antrel.svg", "/vantrel.svg"},
                      PathCase{"/docs", "/docs/index.html"},
                      PathCase{"/docs/index", "/docs/index.html"},
                      PathCase{"/%ff%fe", "/index.html"}));

TEST(AssetPath, NormalizesAsTheServerReadsIt) {
    using vantrel::assets::normalize_request_path;
    EXPECT_EQ(normalize_request_path(""), "index.html");
    EXPECT_EQ(normalize_request_path("/"), "index.html");
    EXPECT_EQ(normalize_request_path("/a%20b/"), "a b");
    EXPECT_EQ(normalize_request_path("/%E2%82%AC"), "\xE2\x82\xAC");
    EXPECT_EQ(normalize_request_path("/%ff"), "\xEF\xBF\xBD");  // invalid UTF-8 replaced
    EXPECT_EQ(normalize_request_path("/%zz"), "%zz");            // not an escape: kept
}

TEST(ContentSecurityPolicy, ExactTextWithScriptHashes) {
    const std::string policy = vantrel::assets::policy_with_script_hashes(
        vantrel::config::content_security_policy(), std::array<std::string_view, 1>{"'sha256-AAAA'"});
    std::string expected =
        "default-src 'self'; script-src 'self' 'unsafe-inline' 'sha256-AAAA'; style-src 'self' 'unsafe-inline'; "
        "connect-src 'self' https://api.anthropic.com https://api.openai.com https://api.xero.com "
        "https://identity.xero.com https://*.supabase.co https://*.supabase.in wss://*.supabase.co "
        "http://localhost:11434";
#ifdef VANTREL_TEST_ORIGINS
    expected += " http://127.0.0.1:* ws://127.0.0.1:*";
#endif
    expected += "; img-src 'self' data: blob:; font-src 'self' data:";
    EXPECT_EQ(policy, expected);
}

TEST(EmbeddedAssets, ServeTheBuiltPage) {
    const auto page = vantrel::assets::serve_asset("/dashboard");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->path, "/index.html");
    EXPECT_EQ(page->mime, "text/html");
    EXPECT_NE(page->body.find("<div id=\"root\">"), std::string::npos);
    ASSERT_TRUE(page->content_security_policy);
    for (const auto hash : vantrel::assets::script_hashes())
        EXPECT_NE(page->content_security_policy->find(hash), std::string::npos) << hash;
    EXPECT_FALSE(vantrel::assets::script_hashes().empty());

    for (const auto& asset : vantrel::assets::embedded_assets()) {
        if (asset.mime != "text/css" && asset.mime != "text/javascript") continue;
        const auto served = vantrel::assets::serve_asset(asset.path);
        ASSERT_TRUE(served) << asset.path;
        EXPECT_EQ(served->path, asset.path);
        EXPECT_EQ(served->body.size(), asset.size);
        EXPECT_FALSE(served->content_security_policy) << "policy only on documents";
    }
}

}  // namespace
