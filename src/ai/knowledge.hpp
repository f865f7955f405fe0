#pragma once
// The knowledge text of an analyst request: the packs its plan names, each as a headed section.
// Packs come from a `KnowledgePackSource` (the encrypted store in knowledge_pack/store.hpp); when
// none loads, the prompt goes out without a knowledge part.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "ai/context_plan.hpp"

namespace vantrel {

class KnowledgePackSource {
public:
    virtual ~KnowledgePackSource() = default;
    // The pack's text, or why it cannot be had.
    virtual std::expected<std::string, std::string> load(std::string_view worker_id, std::string_view pack_name) = 0;
};

// Holds no packs.
class NoKnowledgePacks final : public KnowledgePackSource {
public:
    std::expected<std::string, std::string> load(std::string_view worker_id, std::string_view pack_name) override;
};

// The knowledge part of a prompt and the packs it holds, so that the page names only what went.
struct KnowledgeContext {
    // Core, frameworks and benchmarks in plan order, joined by a blank line; empty when none loaded.
    std::string text;
    // The names of the packs in `text`, in the same order.
    std::vector<std::string> packs;
};

// A pack that cannot be loaded costs only its own section (a warning goes to standard error).
KnowledgeContext build_knowledge_context(const ContextPlan& plan, std::string_view worker_id,
                                         KnowledgePackSource& packs);

}  // namespace vantrel
