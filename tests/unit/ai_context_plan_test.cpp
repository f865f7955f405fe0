// Sorting a question into topics and the pack plan made from it, including questions that are
// not plain ASCII (case mapping and white space follow Unicode).

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ai/context_plan.hpp"
#include "command_test_support.hpp"
#include "credential_test_support.hpp"

namespace vantrel {
namespace {

using Packs = std::vector<std::string>;

TEST(ClassifyQuery, TopicsConfidenceAndTwoPass) {
    struct Case {
        std::string question;
        std::string primary;
        std::vector<QueryTopic> secondary;
        float confidence;
        bool two_pass;
    };
    const std::vector<Case> cases = {
        {"", "General", {}, 0.0f, false},
        {" \t\n ", "General", {}, 0.0f, false},
        {"What is my cash flow runway?", "CashFlow", {}, 0.5f, false},
        {"revenue and profit", "Profitability", {QueryTopic::Revenue}, 1.0f / 3.0f, false},
        {"How am I doing overall?", "HealthScoring", {}, 0.4f, true},
        {"Give me the complete picture of my profit margin", "Profitability", {QueryTopic::HealthScoring},
         2.0f / 9.0f, true},
        {"PROFIT", "Profitability", {}, 1.0f, false},
        {"profitability", "Profitability", {}, 1.0f, false},  // two hits, one word: capped
        {"costume party", "Profitability", {}, 0.5f, false},  // a keyword inside a longer word counts
        {"a full list", "General", {}, 0.0f, true},           // no topic, but "full"
        {"how's my business", "HealthScoring", {}, 1.0f / 3.0f, true},
        {"how\xE2\x80\x99s my business", "General", {}, 0.0f, false},  // a typographic apostrophe is not "'"
        // The Kelvin sign lower-cases to "k": "MAR\u212AUP" is "markup".
        {"MAR\xE2\x84\xAAUP", "Profitability", {}, 1.0f, false},
        // Capital letters outside ASCII lower-case too: "ÜBERBLICK" is one word, "CASH" a hit.
        {"\xC3\x9C" "BERBLICK CASH", "CashFlow", {}, 0.5f, false},
        // No-break and ideographic spaces separate words; "cash\u00A0flow" is not "cash flow".
        {"cash\xC2\xA0" "flow", "CashFlow", {}, 0.5f, false},
        {"\xE5\x88\xA9\xE6\xB6\xA6\xE3\x80\x80" "profit", "Profitability", {}, 0.5f, false},
        {"\xF0\x9F\x93\x88 revenue \xF0\x9F\x93\x88", "Revenue", {}, 1.0f / 3.0f, false},
        {"customers leaving", "Concentration", {QueryTopic::Revenue}, 1.0f, false},
    };
    for (const auto& c : cases) {
        const QueryClassification got = classify_query(c.question);
        EXPECT_EQ(topic_name(got.primary_topic), c.primary) << c.question;
        EXPECT_EQ(got.secondary_topics, c.secondary) << c.question;
        EXPECT_FLOAT_EQ(got.confidence, c.confidence) << c.question;
        EXPECT_EQ(got.requires_two_pass, c.two_pass) << c.question;
    }
}

// The text helpers on their own: mappings that change the length, context-dependent ones,
// invalid input and white space beyond ASCII.
TEST(UnicodeText, LowerCaseAndWordCount) {
    struct Case {
        std::string text;
        std::string lower;
        std::size_t words;
    };
    const std::vector<Case> cases = {
        {"", "", 0},
        {"Cash FLOW", "cash flow", 2},
        {"\xC4\xB0stanbul", "i\xCC\x87stanbul", 1},          // İ becomes i + combining dot: longer
        {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82", 1},  // final sigma
        {"a\xFF" "b", "a\xEF\xBF\xBD" "b", 1},                 // invalid byte → U+FFFD
        {"one\xC2\x85two\xE2\x80\xA8three", "one\xC2\x85two\xE2\x80\xA8three", 3},  // NEL, line separator
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(unicode_lower(c.text), c.lower);
        EXPECT_EQ(unicode_word_count(c.text), c.words);
    }
    // Many characters that each grow when lower-cased: the result outgrows any first guess.
    std::string many, expected;
    for (int i = 0; i < 200; ++i) {
        many += "\xC4\xB0";
        expected += "i\xCC\x87";
    }
    EXPECT_EQ(unicode_lower(many), expected);
}

TEST(DebugContextPlan, PacksAndEstimates) {
    struct Case {
        std::string query;
        std::string mode;
        std::optional<std::string> industry;
        Packs packs;
        std::optional<std::string> benchmark;
        std::uint64_t tokens;
    };
    const Packs all = {"profitability", "cashflow", "revenue", "concentration", "health_scoring"};
    const std::vector<Case> cases = {
        {"", "local", std::nullopt, {"health_scoring"}, std::nullopt, 2800},
        {"What is my cash flow runway?", "local", std::nullopt, {"cashflow"}, std::nullopt, 2300},
        {"revenue and profit", "local", "retail", {"profitability", "revenue"}, "benchmarks/retail", 4600},
        {"", "cloud", std::nullopt, all, std::nullopt, 8300},
        {"", "cloud", "Retail Trade", all, "benchmarks/Retail Trade", 9100},
        {"revenue and profit", "Cloud", std::nullopt, {"profitability", "revenue"}, std::nullopt, 3800},
        {"", "local", "", {"health_scoring"}, "benchmarks/", 3600},
    };
    for (const auto& c : cases) {
        const ContextPlan plan = debug_context_plan(c.query, c.mode, c.industry);
        EXPECT_EQ(plan.core_pack, "core");
        EXPECT_EQ(plan.framework_packs, c.packs) << c.query << " / " << c.mode;
        EXPECT_EQ(plan.benchmark_pack, c.benchmark) << c.query;
        EXPECT_EQ(plan.estimated_tokens, c.tokens) << c.query << " / " << c.mode;
        EXPECT_EQ(plan.mode, c.mode);
    }
}

TEST(DebugContextPlan, CommandReplyForm) {
    cmdtest::Harness h(std::make_shared<credtest::MemoryCredentialStore>());
    EXPECT_EQ(h.call("debug_context_plan", R"({"query":"revenue and profit","mode":"local","industry":"retail"})"),
              R"({"core_pack":"core","framework_packs":["profitability","revenue"],"benchmark_pack":"benchmarks/retail",)"
              R"("estimated_tokens":4600,"mode":"local","classification_topic":"Profitability","confidence":0.33333334,)"
              R"("requires_two_pass":false})");
    EXPECT_EQ(h.call("debug_context_plan", R"({"query":"","mode":"local","industry":null})"),
              R"({"core_pack":"core","framework_packs":["health_scoring"],"benchmark_pack":null,)"
              R"("estimated_tokens":2800,"mode":"local","classification_topic":"General","confidence":0.0,)"
              R"("requires_two_pass":false})");
    const auto two_ninths = h.call("debug_context_plan",
                                   R"({"query":"Give me the complete picture of my profit margin","mode":"cloud"})");
    ASSERT_TRUE(two_ninths);
    EXPECT_NE(two_ninths->find(R"("confidence":0.22222222,"requires_two_pass":true)"), std::string::npos) << *two_ninths;
}

}  // namespace
}  // namespace vantrel
