/*
 * Checks how a request path is resolved to an embedded asset, which text the content security
 * policy holds, and which bytes are served. The path cases look up a small table held here, so
 * they do not depend on what the page build produced; the EmbeddedAssets tests ask for the assets
 * built into the program. The policy is compared first as plain text made from the configuration,
 * then as the header text attached to a served page. The last test serves the page and what it
 * names, decompresses ahead, and serves the same names again to compare.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app_config.hpp"
#include "asset_server.hpp"

namespace {

using vantrel::assets::EmbeddedAsset;

// Rows stand in ascending byte order of their path, so a new row belongs at its sorted place. The
// path tests compare nothing but the path, which is why the three numbers can stay zero.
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

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PathCase. Without it a failing case would be printed as raw bytes instead of its request.
void PrintTo(const PathCase& c, std::ostream* os) { *os << '"' << c.request << '"'; }

class AssetPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(AssetPathTest, ResolvesWithFallbacks) {
    const auto* asset = vantrel::assets::find_asset(GetParam().request, kTable);
    // A fatal check, because the next line reads through the pointer.
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->path, GetParam().served);
}

// A path with no row falls back to the page, as "/dashboard/" does. Before that the lookup tries
// more specific rows: "/docs" finds "/docs/index.html", and so does "/docs/index" once ".html" is
// added. "%76" decodes to "v", so "/%76antrel.svg" finds the icon.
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
    // The slashes at both ends go and "%20" becomes a space; the result has no leading slash,
    // unlike the paths in the table.
    EXPECT_EQ(normalize_request_path("/a%20b/"), "a b");
    EXPECT_EQ(normalize_request_path("/%E2%82%AC"), "\xE2\x82\xAC");
    // The lone byte FF turns into U+FFFD, whose UTF-8 form is EF BF BD.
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
    // Appended at this point because the text so far ends inside connect-src; the next piece opens
    // with "; " and closes that directive.
    expected += " http://127.0.0.1:* ws://127.0.0.1:*";
#endif
    expected += "; img-src 'self' data: blob:; font-src 'self' data:";
    EXPECT_EQ(policy, expected);
}

// A sign-in project on its own domain, or one its owner hosts, is admitted at exactly its origin
// (and that host's web socket); a text that is no plain origin admits nothing beyond the default.
TEST(ContentSecurityPolicy, AConfiguredSignInOriginIsAdmittedAndNothingMore) {
    const std::string base = vantrel::config::content_security_policy_for("");
    const std::string defaults = "wss://*.supabase.co ";
    // The loop below inserts right after this text. Were it missing, find would give npos, and
    // adding the 20 characters of the text would wrap round to position 19, putting the insert in
    // the wrong place.
    ASSERT_NE(base.find(defaults + "http://localhost:11434"), std::string::npos) << base;
    // An https origin brings its wss twin and an http one its ws twin, with the port kept. A
    // refused text has an empty second column, so its policy must equal the base exactly.
    const struct {
        const char* origin;
        const char* admitted;  // what stands between the default domains and the local model server
    } cases[] = {
        {"https://auth.harbourcafe.com.au", "https://auth.harbourcafe.com.au wss://auth.harbourcafe.com.au "},
        {"https://abcd.supabase.co", "https://abcd.supabase.co wss://abcd.supabase.co "},
        {"http://192.168.1.20:8000", "http://192.168.1.20:8000 ws://192.168.1.20:8000 "},
        {"https://sb.example.org:8443", "https://sb.example.org:8443 wss://sb.example.org:8443 "},
        {"", ""},
        {"https://a.example; script-src *", ""},
        {"https://*.example", ""},
        {"https://a.example/auth", ""},
        {"https://a.example:", ""},
        {"https://a.example:123456", ""},
        {"https://", ""},
        {"ftp://a.example", ""},
        {"javascript:alert(1)", ""},
        {"https://a b.example", ""},
        {"https://user@a.example", ""},
    };
    for (const auto& c : cases) {
        const std::string policy = vantrel::config::content_security_policy_for(c.origin);
        std::string expected = base;
        expected.insert(expected.find(defaults) + defaults.size(), c.admitted);
        EXPECT_EQ(policy, expected) << c.origin;
    }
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
    // With no hashes the loop above would pass without checking anything.
    EXPECT_FALSE(vantrel::assets::script_hashes().empty());

    for (const auto& asset : vantrel::assets::embedded_assets()) {
        if (asset.mime != "text/css" && asset.mime != "text/javascript") continue;
        const auto served = vantrel::assets::serve_asset(asset.path);
        ASSERT_TRUE(served) << asset.path;
        EXPECT_EQ(served->path, asset.path);
        // The recorded size counts the bytes of the body as served.
        EXPECT_EQ(served->body.size(), asset.size);
        EXPECT_FALSE(served->content_security_policy) << "policy only on documents";
    }
}

TEST(EmbeddedAssets, TheScriptsAndStylesADocumentNames) {
    // Names come back in document order, and a query is cut off: "/vantrel.svg?v=1" gives
    // "/vantrel.svg".
    const struct {
        const char* html;
        std::vector<std::string> names;
    } cases[] = {
        {R"(<script type="module" crossorigin src="/assets/index-1.js"></script>)", {"/assets/index-1.js"}},
        {R"(<link rel="modulepreload" crossorigin href="/assets/react-2.js"><link rel="stylesheet" href="/assets/index-3.css">)",
         {"/assets/react-2.js", "/assets/index-3.css"}},
        {R"(<link rel="icon" type="image/svg+xml" href="/vantrel.svg?v=1">)", {"/vantrel.svg"}},
        // Only own addresses, and only in script and link elements.
        {R"(<script src="https://cdn.example/x.js"></script><a href="/login">in</a><img src="/a.png">)", {}},
        {"<div id=\"root\"></div>", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(vantrel::assets::named_by_document(c.html), c.names) << c.html;
}

// What the window's first load asks for, decompressed ahead, is served byte for byte as before.
TEST(EmbeddedAssets, DecompressedAheadServesTheSameBytes) {
    const auto page = vantrel::assets::serve_asset("/");
    ASSERT_TRUE(page);
    const auto names = vantrel::assets::named_by_document(page->body);
    ASSERT_FALSE(names.empty());
    // Holds the answers from before the work ahead is started, at the same index as their names.
    std::vector<vantrel::assets::ServedAsset> before;
    for (const auto& name : names) before.push_back(*vantrel::assets::serve_asset(name));
    // Waiting here makes sure the comparisons below run after the work has finished, not while it
    // is under way.
    vantrel::assets::decompress_first_load_ahead().wait();
    const auto again = vantrel::assets::serve_asset("/");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->body, page->body);
    EXPECT_EQ(again->content_security_policy, page->content_security_policy);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto served = vantrel::assets::serve_asset(names[i]);
        ASSERT_TRUE(served) << names[i];
        EXPECT_EQ(served->path, before[i].path);
        EXPECT_EQ(served->mime, before[i].mime);
        EXPECT_EQ(served->body, before[i].body) << names[i];
    }
}

}  // namespace
