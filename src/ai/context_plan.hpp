#pragma once
// Which knowledge packs go in front of the analyst for a question: the question is sorted into
// topics by keyword hits, and the plan names the packs to load and what they roughly cost in
// tokens. Pure functions: no database, files or network.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ipc/record.hpp"

namespace vantrel {

// In tie-break order.
enum class QueryTopic { Profitability, CashFlow, Revenue, Concentration, HealthScoring, General };

std::string_view topic_name(QueryTopic topic);
std::string_view topic_pack(QueryTopic topic);

struct QueryClassification {
    QueryTopic primary_topic = QueryTopic::General;
    std::vector<QueryTopic> secondary_topics;
    float confidence = 0.0f;
    bool requires_two_pass = false;
};

QueryClassification classify_query(std::string_view question);

struct ContextPlan {
    std::string core_pack;
    std::vector<std::string> framework_packs;
    std::optional<std::string> benchmark_pack;
    std::uint64_t estimated_tokens = 0;
    std::string mode;
    std::string classification_topic;
    // The 32-bit confidence, held as the double whose shortest text is the float's shortest text
    // (one third reads 0.33333334, not 0.3333333432674408).
    double confidence = 0.0;
    bool requires_two_pass = false;
};
VANTREL_RECORD(ContextPlan, VANTREL_FIELD(core_pack), VANTREL_FIELD(framework_packs), VANTREL_FIELD(benchmark_pack),
               VANTREL_FIELD(estimated_tokens), VANTREL_FIELD(mode), VANTREL_FIELD(classification_topic),
               VANTREL_FIELD(confidence), VANTREL_FIELD(requires_two_pass));

ContextPlan debug_context_plan(std::string query, std::string mode, std::optional<std::string> industry);

// The question's text lower-cased with the full Unicode mapping (root locale), and its number of
// runs of non-white-space characters. Invalid UTF-8 counts as U+FFFD.
std::string unicode_lower(std::string_view text);
std::size_t unicode_word_count(std::string_view text);

}  // namespace vantrel
