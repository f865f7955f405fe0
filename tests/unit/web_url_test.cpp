// The one percent-decoding of URL text: the same escapes for every caller, and what each kind of
// caller makes of bytes that do not decode to UTF-8. And the one percent-encoding, in its two sets.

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

TEST(PercentEncode, KeepsOnlyWhatEachSetAllowsAndDecodesBackToTheSameBytes) {
    struct EncodeCase {
        std::string text;
        const char* component;
        const char* form;
    };
    const EncodeCase cases[] = {
        {"", "", ""},
        {"AZaz09-._", "AZaz09-._", "AZaz09-._"},
        {"~*", "~%2A", "%7E*"},
        {"a b&c=d+e", "a%20b%26c%3Dd%2Be", "a+b%26c%3Dd%2Be"},
        {"http://localhost:63040/callback", "http%3A%2F%2Flocalhost%3A63040%2Fcallback",
         "http%3A%2F%2Flocalhost%3A63040%2Fcallback"},
        {"€%", "%E2%82%AC%25", "%E2%82%AC%25"},
        {std::string("\0\x7F", 2), "%00%7F", "%00%7F"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(percent_encode(c.text, PercentEncodeSet::component), c.component) << c.text;
        EXPECT_EQ(percent_encode(c.text, PercentEncodeSet::form), c.form) << c.text;
        EXPECT_EQ(percent_decode(c.component, IllFormedUtf8::keep), c.text) << c.text;
    }
}

}  // namespace
}  // namespace vantrel
