/*
 * Sorts a question into topics by counting which keywords occur in its lower-cased text, then
 * turns that ranking into pack names and a rough token cost. debug_context_plan drives it:
 * classify_query ranks the topics using unicode_lower and unicode_word_count, topic_pack maps a
 * topic to its pack, and pack_weight prices each pack. Both text functions share one ICU handle,
 * opened on first use, and fall back to ASCII rules when it cannot be had. That handle and the
 * keyword table are the only state kept between calls, and neither changes once built.
 */
#include "ai/context_plan.hpp"

#include <dlfcn.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/uvernum.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <utility>

namespace vantrel {

namespace {

// Keywords must be written in lower case, because they are searched for in lower-cased text. The
// views point at string literals, so they stay valid for the whole run.
struct TopicKeywords {
    QueryTopic topic;
    std::vector<std::string_view> keywords;
};

const std::array<TopicKeywords, 5>& topic_keywords() {
    // Row order decides ties in classify_query, so moving a row can change a question's primary
    // topic. Overlapping entries score separately: "costs" hits both "cost" and "costs" and counts
    // 2.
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

// Found as substrings too, so "fully" also asks for two passes.
constexpr std::array<std::string_view, 4> kTwoPassWords = {"full", "complete", "everything", "all areas"};

// The names must match those from topic_pack; an unknown one costs 1000. The benchmark figure of
// 800 is repeated in debug_context_plan, so change both together.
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
    // Parsing stops at the end to_chars reported, so the text needs no terminator.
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

// General shares a pack with HealthScoring, so a question without any keyword still gets one
// framework pack.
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

namespace {

// ICU is opened on the first question rather than linked: mapping it (and its 30 MB data
// library) and relocating it was a sizeable share of every process start, and only the question
// classifier needs it. Its C functions carry the version in their names (u_strToLower_72); the
// header's renaming macros give those names.
#define VANTREL_ICU_NAME_TEXT(name) #name
// The extra step lets the renaming macro expand the name before it is turned into text; applying #
// directly would give the name without its version suffix.
#define VANTREL_ICU_NAME(name) VANTREL_ICU_NAME_TEXT(name)

// The pointer types come from the ICU headers, and decltype does not make the program link against
// the functions. The pointers may be called only when ok is true.
struct Icu {
    decltype(&::u_strFromUTF8WithSub) from_utf8 = nullptr;
    decltype(&::u_strToUTF8WithSub) to_utf8 = nullptr;
    decltype(&::u_strToLower) to_lower = nullptr;
    decltype(&::u_isUWhiteSpace) is_white_space = nullptr;
    bool ok = false;
};

// The static is initialised once, even when several threads ask first together. A failed load is
// remembered rather than retried, and the library is never closed because the pointers stay in
// use.
const Icu& icu() {
    static const Icu loaded = [] {
        Icu i;
        void* library = ::dlopen("libicuuc.so." VANTREL_ICU_NAME(U_ICU_VERSION_MAJOR_NUM), RTLD_NOW | RTLD_LOCAL);
        if (library) {
            i.from_utf8 = reinterpret_cast<decltype(i.from_utf8)>(::dlsym(library, VANTREL_ICU_NAME(u_strFromUTF8WithSub)));
            i.to_utf8 = reinterpret_cast<decltype(i.to_utf8)>(::dlsym(library, VANTREL_ICU_NAME(u_strToUTF8WithSub)));
            i.to_lower = reinterpret_cast<decltype(i.to_lower)>(::dlsym(library, VANTREL_ICU_NAME(u_strToLower)));
            i.is_white_space =
                reinterpret_cast<decltype(i.is_white_space)>(::dlsym(library, VANTREL_ICU_NAME(u_isUWhiteSpace)));
        }
        // One missing function turns all of ICU off, so lower-casing and word counting never
        // follow different rules.
        i.ok = i.from_utf8 && i.to_utf8 && i.to_lower && i.is_white_space;
        if (!i.ok)
            std::fprintf(stderr, "Warning: ICU could not be loaded (%s); questions are read as ASCII\n",
                         library ? "functions missing" : ::dlerror());
        return i;
    }();
    return loaded;
}

// UTF-8 → UTF-16, each invalid sequence as U+FFFD.
std::u16string to_utf16(const Icu& i, std::string_view text) {
    std::u16string out(text.size() + 1, u'\0');  // never more UTF-16 units than UTF-8 bytes
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    i.from_utf8(out.data(), static_cast<int32_t>(out.size()), &length, text.data(), static_cast<int32_t>(text.size()),
                0xFFFD, nullptr, &status);
    // Cuts the buffer to the units written; a failed conversion gives an empty text.
    out.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
    return out;
}

bool ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

std::string unicode_lower(std::string_view text) {
    const Icu& i = icu();
    if (!i.ok) {
        std::string out(text);
        // Only A to Z change. Bytes above 127 stay as they are, so multi-byte UTF-8 characters are
        // not damaged.
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    const std::u16string source = to_utf16(i, text);
    // Lower-casing can lengthen the text; the first call says by how much when it does.
    std::u16string lower(source.size() + 16, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    // The empty locale name selects the root rules. A null pointer would take the machine's
    // default locale, and under Turkish rules "PROFIT" would get a dotless i and miss its keyword.
    int32_t length = i.to_lower(lower.data(), static_cast<int32_t>(lower.size()), source.data(),
                                static_cast<int32_t>(source.size()), "", &status);
    // On overflow, length holds the full size needed. For example, 17 capital dotted I's grow to
    // 34 units, one more than the 33 provided. The status must be reset first, since ICU functions
    // do nothing when handed a failure.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        lower.assign(static_cast<std::size_t>(length), u'\0');
        status = U_ZERO_ERROR;
        length = i.to_lower(lower.data(), static_cast<int32_t>(lower.size()), source.data(),
                            static_cast<int32_t>(source.size()), "", &status);
    }
    if (U_FAILURE(status)) return std::string(text);
    std::string out(static_cast<std::size_t>(length) * 3, '\0');  // at most 3 bytes per UTF-16 unit
    int32_t bytes = 0;
    status = U_ZERO_ERROR;
    i.to_utf8(out.data(), static_cast<int32_t>(out.size()), &bytes, lower.data(), length, 0xFFFD, nullptr, &status);
    out.resize(U_SUCCESS(status) ? static_cast<std::size_t>(bytes) : 0);
    return out;
}

// Counts the places where a word begins, so leading, trailing and repeated spaces add nothing: "
// gross  margin " gives 2.
std::size_t unicode_word_count(std::string_view text) {
    const Icu& i = icu();
    std::size_t words = 0;
    bool in_word = false;
    if (!i.ok) {
        for (char c : text) {
            const bool space = ascii_space(c);
            if (!space && !in_word) ++words;
            in_word = !space;
        }
        return words;
    }
    const std::u16string unicode = to_utf16(i, text);
    for (std::size_t k = 0; k < unicode.size();) {
        UChar32 c = unicode[k];
        std::size_t units = 1;
        // A character beyond U+FFFF takes two units, which are joined so that it is tested once as
        // a whole.
        if (U16_IS_LEAD(c) && k + 1 < unicode.size() && U16_IS_TRAIL(unicode[k + 1])) {
            c = U16_GET_SUPPLEMENTARY(c, unicode[k + 1]);
            units = 2;
        }
        const bool space = i.is_white_space(c);
        if (!space && !in_word) ++words;
        in_word = !space;
        k += units;
    }
    return words;
}

QueryClassification classify_query(std::string_view question) {
    const std::string lower = unicode_lower(question);
    // At least 1, because the confidence is divided by it.
    const std::size_t words = std::max<std::size_t>(unicode_word_count(lower), 1);

    std::vector<std::pair<QueryTopic, std::size_t>> hits;
    for (const auto& [topic, keywords] : topic_keywords()) {
        // Each keyword counts once however often it occurs, and also inside longer words:
        // "upgrade" hits "grade".
        const auto count = static_cast<std::size_t>(std::count_if(
            keywords.begin(), keywords.end(), [&](std::string_view k) { return lower.find(k) != std::string::npos; }));
        if (count > 0) hits.emplace_back(topic, count);
    }
    // Stability keeps table order among equal counts: "Cash or sales?" has one hit each for
    // CashFlow and Revenue, and CashFlow comes first.
    std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.second > b.second; });

    QueryClassification result;
    if (!hits.empty()) {
        result.primary_topic = hits.front().first;
        for (std::size_t i = 1; i < hits.size(); ++i) result.secondary_topics.push_back(hits[i].first);
        // "Why are costs up?" has 2 hits in 4 words and gives 0.5. The cap is needed because one
        // word can hit twice: "profitability" alone would give 2.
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
    // Cloud mode takes all five frameworks whatever the question, which with the core pack comes
    // to 8300 tokens. Any other mode text takes the primary topic's pack and at most one
    // secondary: Profitability with CashFlow comes to 3800.
    if (mode == "cloud") {
        plan.framework_packs = {"profitability", "cashflow", "revenue", "concentration", "health_scoring"};
    } else {
        plan.framework_packs.emplace_back(topic_pack(classification.primary_topic));
        if (!classification.secondary_topics.empty()) {
            const std::string_view second = topic_pack(classification.secondary_topics.front());
            // Keeps a pack from being listed, and its cost counted, twice.
            if (second != plan.framework_packs.front()) plan.framework_packs.emplace_back(second);
        }
    }
    if (industry) plan.benchmark_pack = "benchmarks/" + *industry;

    plan.estimated_tokens = pack_weight("core");
    for (const auto& pack : plan.framework_packs) plan.estimated_tokens += pack_weight(pack);
    if (plan.benchmark_pack) plan.estimated_tokens += 800;

    // Moved only here, after the comparison with "cloud" has read it.
    plan.mode = std::move(mode);
    plan.classification_topic = std::string(topic_name(classification.primary_topic));
    plan.confidence = as_decimal_double(classification.confidence);
    plan.requires_two_pass = classification.requires_two_pass;
    return plan;
}

}  // namespace vantrel
