// The one UTF-8 checker behind file cells, request values, the environment, file names and the
// record reader: where each kind of ill-formed sequence is caught, and the encoder's four widths.

#include "utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <string_view>

namespace vantrel {
namespace {

struct Case {
    std::string_view text;
    std::size_t valid_up_to;
};

TEST(Utf8, TheValidPrefixEndsAtTheFirstIllFormedSequence) {
    using namespace std::string_view_literals;
    const Case cases[] = {
        {"", 0},
        {"plain ASCII longer than eight bytes", 35},
        {"Zoë café €5 𝄞", 20},
        {"abc\x80", 3},                 // a continuation byte with no lead
        {"ab\xC0\xAF", 2},              // overlong two-byte form of '/'
        {"a\xC1\xBF", 1},               // overlong
        {"a\xE0\x80\xAF", 1},           // overlong three-byte form
        {"a\xF0\x8F\xBF\xBF", 1},       // overlong four-byte form
        {"ok\xED\xA0\x80", 2},          // a surrogate, U+D800
        {"\xF4\x90\x80\x80", 0},        // above U+10FFFF
        {"\xF5\x80\x80\x80", 0},        // a lead byte that never starts a sequence
        {"ends in half \xE2\x82", 13},  // cut short
        {"\xE2\x28\xA1", 0},            // a continuation byte missing
        {"nul\0inside"sv, 10},          // NUL is a character like any other
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8_valid_up_to(c.text), c.valid_up_to) << c.text;
        EXPECT_EQ(is_valid_utf8(c.text), c.valid_up_to == c.text.size()) << c.text;
    }
    EXPECT_EQ(utf8_sequence_length("€", 0), 3u);
    EXPECT_EQ(utf8_sequence_length("a€", 0), 1u);
    EXPECT_EQ(utf8_sequence_length("\xE2\x82", 0), 0u);
}

TEST(Utf8, EncodesEachWidthAndReadsBackWhole) {
    std::string out;
    for (char32_t cp : {U'A', U'ë', U'€', U'\U0001D11E', U'\U0010FFFF'}) append_utf8(out, cp);
    EXPECT_EQ(out, "Aë€𝄞\xF4\x8F\xBF\xBF");
    EXPECT_TRUE(is_valid_utf8(out));
}

TEST(Utf8, EachIllFormedPartBecomesOneReplacement) {
    using namespace std::string_view_literals;
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},
        {"Zoë café", "Zoë café"},
        {"a\xFF" "b", "a\uFFFD" "b"},                                  // a byte that starts nothing
        {"\xE2\x82x", "\uFFFDx"},                                     // a sequence cut short is one part
        {"end \xF0\x9D\x84", "end \uFFFD"},                          // cut short by the end
        {"\xC0\xAF", "\uFFFD\uFFFD"},                                 // an overlong form starts nothing
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},                      // a surrogate starts nothing either
        {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},            // nor a code point above U+10FFFF
        {"\xE2\x28\xA1", "\uFFFD(\uFFFD"},                            // the part ends where it stops fitting
        {"nul\0\x80"sv, "nul\0\uFFFD"sv},
    };
    for (const auto& [in, out] : cases) {
        std::string replaced = "kept:";
        append_utf8_replacing_ill_formed(replaced, in);
        EXPECT_EQ(replaced, "kept:" + std::string(out)) << ::testing::PrintToString(std::string(in));
    }
}

}  // namespace
}  // namespace vantrel
