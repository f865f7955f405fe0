/*
 * Loads the packs a plan names one after another and joins their texts into one prompt part with a
 * heading over each. A successful load adds a section and a pack name together, which keeps the
 * two lists in step.
 */
#include "ai/knowledge.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

namespace vantrel {

// Fails for every name, so a context built from this source has no text and no packs.
std::expected<std::string, std::string> NoKnowledgePacks::load(std::string_view, std::string_view pack_name) {
    return std::unexpected(fmt::format("Knowledge pack '{}' is not installed", pack_name));
}

KnowledgeContext build_knowledge_context(const ContextPlan& plan, std::string_view worker_id,
                                         KnowledgePackSource& packs) {
    std::vector<std::string> sections;
    KnowledgeContext out;
    if (auto core = packs.load(worker_id, plan.core_pack)) {
        sections.push_back("[CORE KNOWLEDGE]\n" + *core);
        out.packs.push_back(plan.core_pack);
    } else {
        std::fputs(fmt::format("Warning: Failed to load core pack: {}\n", core.error()).c_str(), stderr);
    }
    for (const auto& name : plan.framework_packs) {
        auto pack = packs.load(worker_id, name);
        if (!pack) {
            std::fputs(fmt::format("Warning: Failed to load pack '{}': {}\n", name, pack.error()).c_str(), stderr);
            continue;
        }
        // Only the heading uses the upper-case copy, as in "HEALTH_SCORING"; the pack list keeps
        // the plan's spelling.
        std::string upper = name;
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        sections.push_back(fmt::format("[ANALYTICAL FRAMEWORK: {}]\n{}", upper, *pack));
        out.packs.push_back(name);
    }
    if (plan.benchmark_pack) {
        if (auto pack = packs.load(worker_id, *plan.benchmark_pack)) {
            sections.push_back("[INDUSTRY BENCHMARKS]\n" + *pack);
            out.packs.push_back(*plan.benchmark_pack);
        } else {
            std::fputs(
                fmt::format("Note: Benchmark pack '{}' not found: {}\n", *plan.benchmark_pack, pack.error()).c_str(),
                stderr);
        }
    }
    // The separator goes before each section except the first, so the text neither starts nor ends
    // with an added blank line.
    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (i != 0) out.text += "\n\n";
        out.text += sections[i];
    }
    return out;
}

}  // namespace vantrel
