#include "ai/context_plan.hpp"

#include <unicode/uchar.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

namespace vantrel {

namespace {

struct TopicKeywords {
    QueryTopic topic;
    std::vector<std::string_view> keywords;
};

const std::array<TopicKeywords, 5>& topic_keywords() {
    static const std::array<TopicKeywords, 5> table = {{
        {QueryTopic::Profitability,
         {"margin", "profit", "profitable", "profitability", "cost", "costs", "expensive", "pricing", "markup",
          "gross margin", "net margin", "cogs", "cost of goods"}},
        {QueryTopic::CashFlow,
         {"cash", "cash flow", "cashflow", "runway", "run out of cash", "pay bills", "liquidity", "working capital",
          "receivables", "payables"}},
        {QueryTopic::Revenue,
         {"revenue", "sales", "income", "growth", "growing", "decline", "declining", "top line", "turnover",
          "customers leaving", "customer retention"}},
        {QueryTopic::Concentration,
         {"customer", "client", "customers", "clients", "concentration", "concentrated", "dependent", "reliant",
          "biggest customer", "largest customer", "diversify", "diversification"}},
        {QueryTopic::HealthScoring,
         {"health", "healthy", "how am i doing", "how's my business", "overview", "check up", "checkup",
          "assessment", "overall", "complete picture", "full picture", "everything", "grade", "score", "rating"}},
    }};
    return table;
}

constexpr std::array<std::string_view, 4> kTwoPassWords = {"full", "complete", "everything", "all areas"};

std::uint64_t pack_weight(std::string_view pack) {
    if (pack == "profitability" || pack == "cashflow" || pack == "revenue") return 1500;
    if (pack == "concentration") return 1000;
    if (pack == "health_scoring") return 2000;
    if (pack == "core" || pack.starts_with("benchmarks/")) return 800;
    return 1000;
}

// The double whose shortest decimal text equals the float's own shortest text.
double as_decimal_double(float value) {
    std::array<char, 32> text{};
    const auto written = std::to_chars(text.data(), text.data() + text.size(), value);
    double out = 0.0;
    std::from_chars(text.data(), written.ptr, out);
    return out;
}

}  // namespace

std::string_view topic_name(QueryTopic topic) {
    switch (topic) {
        case QueryTopic::Profitability: return "Profitability";
        case QueryTopic::CashFlow: return "CashFlow";
        case QueryTopic::Revenue: return "Revenue";
        case QueryTopic::Concentration: return "Concentration";
        case QueryTopic::HealthScoring: return "HealthScoring";
        case QueryTopic::General: return "General";
    }
    return "General";
}

std::string_view topic_pack(QueryTopic topic) {
    switch (topic) {
        case QueryTopic::Profitability: return "profitability";
        case QueryTopic::CashFlow: return "cashflow";
        case QueryTopic::Revenue: return "revenue";
        case QueryTopic::Concentration: return "concentration";
        case QueryTopic::HealthScoring:
        case QueryTopic::General: return "health_scoring";
    }
    return "health_scoring";
}

std::string unicode_lower(std::string_view text) {
    auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    unicode.toLower(icu::Locale::getRoot());
    std::string out;
    unicode.toUTF8String(out);
    return out;
}

std::size_t unicode_word_count(std::string_view text) {
    const auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    std::size_t words = 0;
    bool in_word = false;
    for (int32_t i = 0; i < unicode.length();) {
        const UChar32 c = unicode.char32At(i);
        const bool space = u_isUWhiteSpace(c);
        if (!space && !in_word) ++words;
        in_word = !space;
        i += U16_LENGTH(c);
    }
    return words;
}

QueryClassification classify_query(std::string_view question) {
    const std::string lower = unicode_lower(question);
    const std::size_t words = std::max<std::size_t>(unicode_word_count(lower), 1);

    std::vector<std::pair<QueryTopic, std::size_t>> hits;
    for (const auto& [topic, keywords] : topic_keywords()) {
        const auto count = static_cast<std::size_t>(std::count_if(
            keywords.begin(), keywords.end(), [&](std::string_view k) { return lower.find(k) != std::string::npos; }));
        if (count > 0) hits.emplace_back(topic, count);
    }
    std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.second > b.second; });

    QueryClassification result;
    if (!hits.empty()) {
        result.primary_topic = hits.front().first;
        for (std::size_t i = 1; i < hits.size(); ++i) result.secondary_topics.push_back(hits[i].first);
        result.confidence =
            std::min(static_cast<float>(hits.front().second) / static_cast<float>(words), 1.0f);
    }
    result.requires_two_pass =
        result.primary_topic == QueryTopic::HealthScoring ||
        std::any_of(kTwoPassWords.begin(), kTwoPassWords.end(),
                    [&](std::string_view w) { return lower.find(w) != std::string::npos; });
    return result;
}

ContextPlan debug_context_plan(std::string query, std::string mode, std::optional<std::string> industry) {
    const QueryClassification classification = classify_query(query);
    ContextPlan plan;
    plan.core_pack = "core";
    if (mode == "cloud") {
        plan.framework_packs = {"profitability", "cashflow", "revenue", "concentration", "health_scoring"};
    } else {
        plan.framework_packs.emplace_back(topic_pack(classification.primary_topic));
        if (!classification.secondary_topics.empty()) {
            const std::string_view second = topic_pack(classification.secondary_topics.front());
            if (second != plan.framework_packs.front()) plan.framework_packs.emplace_back(second);
        }
    }
    if (industry) plan.benchmark_pack = "benchmarks/" + *industry;

    plan.estimated_tokens = pack_weight("core");
    for (const auto& pack : plan.framework_packs) plan.estimated_tokens += pack_weight(pack);
    if (plan.benchmark_pack) plan.estimated_tokens += 800;

    plan.mode = std::move(mode);
    plan.classification_topic = std::string(topic_name(classification.primary_topic));
    plan.confidence = as_decimal_double(classification.confidence);
    plan.requires_two_pass = classification.requires_two_pass;
    return plan;
}

}  // namespace vantrel
