// Links on the command line: which arguments count, what a restart keeps,
// and wiping them from argv's memory.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "deep_link.hpp"

namespace {

TEST(DeepLinkArguments, RecognisesOurSchemeInAnyCase) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"vantrel://auth/callback#access_token=T", true},
        {"VANTREL:x", true},
        {"Vantrel:", true},
        {"vantrel", false},
        {"vantrelx://a", false},
        {"--test-script", false},
        {"https://vantrel:1/", false},
        {"", false},
    };
    for (const auto& [argument, expected] : cases)
        EXPECT_EQ(vantrel::is_deep_link_argument(argument), expected) << argument;
}

TEST(DeepLinkArguments, RestartKeepsEverythingButTheLinks) {
    EXPECT_EQ(vantrel::without_deep_links({"/usr/bin/vantrel", "--report-load", "vantrel://auth/callback#access_token=A",
                                           "--test-script", "x.js", "VANTREL:y"}),
              (std::vector<std::string>{"/usr/bin/vantrel", "--report-load", "--test-script", "x.js"}));
    // The program's own path is kept whatever it is called.
    EXPECT_EQ(vantrel::without_deep_links({"vantrel:odd-name"}), (std::vector<std::string>{"vantrel:odd-name"}));
    EXPECT_TRUE(vantrel::without_deep_links({}).empty());
}

TEST(DeepLinkArguments, ScrubbingWipesOnlyTheLinksInPlace) {
    // argv as the kernel lays it out: one block of NUL-terminated strings.
    std::string block = std::string("/usr/bin/vantrel") + '\0' + "--report-load" + '\0' +
                        "vantrel://auth/callback#access_token=SECRET" + '\0' + "x.js" + '\0';
    std::vector<char*> argv;
    for (std::size_t i = 0; i < block.size(); i += std::strlen(block.data() + i) + 1) argv.push_back(block.data() + i);
    const std::size_t size = block.size();

    vantrel::scrub_deep_link_arguments(static_cast<int>(argv.size()), argv.data());

    EXPECT_EQ(block.size(), size);
    EXPECT_EQ(block.find("SECRET"), std::string::npos);
    EXPECT_EQ(block.find("vantrel:"), std::string::npos);
    EXPECT_STREQ(argv[0], "/usr/bin/vantrel");
    EXPECT_STREQ(argv[1], "--report-load");
    EXPECT_STREQ(argv[2], "");
    EXPECT_STREQ(argv[3], "x.js");
}

}  // namespace
