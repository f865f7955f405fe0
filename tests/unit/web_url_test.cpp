// The one percent-decoding of URL text: the same escapes for every caller, and what each kind of
// caller makes of bytes that do not decode to UTF-8.

#include "web_url.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vantrel {
namespace {

struct Case {
    const char* text;
    std::string keep;
    std::string empty;
    std::string replace;
};

TEST(PercentDecode, DecodesTheSameForEveryCallerAndDiffersOnlyOnIllFormedText) {
    const Case cases[] = {
        {"", "", "", ""},
        {"%41%62c", "Abc", "Abc", "Abc"},
        {"%e2%82%AC", "€", "€", "€"},                       // either case of hex digit
        {"a+b%2B", "a+b+", "a+b+", "a+b+"},                 // '+' is no blank
        {"%zz%4%", "%zz%4%", "%zz%4%", "%zz%4%"},           // escapes without two digits stay
        {"%%41", "%A", "%A", "%A"},                         // the scan goes on after the '%'
        {"%2F..%2Fetc", "/../etc", "/../etc", "/../etc"},
        {"tok%FFen", "tok\xFF" "en", "", "tok\xEF\xBF\xBD" "en"},
        {"%E2%82x", "\xE2\x82x", "", "\xEF\xBF\xBDx"},      // a cut sequence is one replacement
        {"%00", std::string(1, '\0'), std::string(1, '\0'), std::string(1, '\0')},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(percent_decode(c.text, IllFormedUtf8::keep), c.keep) << c.text;
        EXPECT_EQ(percent_decode(c.text, IllFormedUtf8::empty), c.empty) << c.text;
        EXPECT_EQ(percent_decode(c.text, IllFormedUtf8::replace), c.replace) << c.text;
    }
}

}  // namespace
}  // namespace vantrel
