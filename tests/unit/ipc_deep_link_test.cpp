#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "deep_link.hpp"
#include "ipc/record.hpp"

namespace vantrel {
namespace {

struct LinkCase {
    std::string url;
    std::string link_type;
    std::optional<std::string> access_token;
    std::optional<std::string> refresh_token;
};

const std::nullopt_t none = std::nullopt;

TEST(DeepLink, ParsesAuthLinks) {
    const LinkCase cases[] = {
        // worked examples
        {"vantrel://auth/callback#access_token=a%2Eb&refresh_token=r1&type=signup", "signup", "a.b", "r1"},
        {"vantrel://auth/callback#access_token=at&refresh_token=rt", "unknown", "at", "rt"},
        {"vantrel://auth/callback#type=signup", "signup", none, none},
        {"vantrel://auth/callback", "unknown", none, none},
        {"vantrel://auth/confirm", "signup", none, none},
        {"vantrel://auth/reset-password?token=tk", "recovery", "tk", none},
        {"vantrel://auth/callback?type=recovery#access_token=at", "recovery", "at", none},
        {"vantrel://auth/callback#token=tk", "unknown", none, none},
        // fragment wins over query; query text still classifies
        {"vantrel://auth/callback?type=signup&access_token=q#refresh_token=f", "signup", none, "f"},
        {"vantrel://auth/callback#", "unknown", none, none},
        {"vantrel://auth/callback#access_token=a#b&type=x", "x", "a#b", none},
        // repeated keys: last wins
        {"x://y#type=signup&type=recovery&access_token=1&access_token=2", "recovery", "2", none},
        {"x://y#type=weird%20one", "weird one", none, none},
        {"x://y#type=&access_token=", "", "", none},
        {"x://signup#type&access_token", "signup", none, none},  // bare keys skipped
        {"x://y#a=b=c&refresh_token=r=s", "unknown", none, "r=s"},
        {"x://y#access_token=%FF", "unknown", "", none},           // not UTF-8 once decoded
        {"x://y#access_token=%C3%A9", "unknown", "\xC3\xA9", none},
        {"x://y#access_token=a+b%2Bc%41%zz%4%", "unknown", "a+b+cA%zz%4%", none},
        {"x://y#access_token=%%41", "unknown", "%A", none},
        {"x://y#Type=signup&access%5Ftoken=t", "unknown", none, none},  // keys are byte-exact
        {"x://y?a=1&&access_token=at&token=tk", "unknown", "at", none},
        {"x://y?token=tk", "unknown", "tk", none},
        {"x://auth/SIGNUP", "unknown", none, none},
        {"x://recovery/signup", "recovery", none, none},
        {"x://y?next=confirm", "signup", none, none},
        {"", "unknown", none, none},
    };
    for (const auto& c : cases) {
        const AuthDeepLink link = parse_auth_deep_link(c.url);
        EXPECT_EQ(link.link_type, c.link_type) << c.url;
        EXPECT_EQ(link.access_token, c.access_token) << c.url;
        EXPECT_EQ(link.refresh_token, c.refresh_token) << c.url;
        EXPECT_EQ(link.raw_url, c.url);
    }
}

TEST(DeepLink, ReplyForm) {
    EXPECT_EQ(ipc::write_reply(parse_auth_deep_link("vantrel://auth/callback#access_token=a\"b")),
              R"({"link_type":"unknown","access_token":"a\"b","refresh_token":null,)"
              R"("raw_url":"vantrel://auth/callback#access_token=a\"b"})");
}

}  // namespace
}  // namespace vantrel
