#pragma once
// Test builds only (the loopback host and the application that journeys drive
// through WebDriver): aims the outside services at loopback fakes named by the
// environment, so a journey reads the same against either host.
//   VANTREL_TEST_OPENAI_URL, VANTREL_TEST_ANTHROPIC_URL   the AI providers
//   VANTREL_TEST_LOCAL_MODEL_URL                          the local model server
//   VANTREL_TEST_MODEL_URL                                every model server at one fake
//   VANTREL_TEST_KNOWLEDGE_PACKS_HOME                      a packs folder of the test's own
//   and Xero's and QuickBooks's (tools/accounting_test_endpoints.hpp)

#include <cstdlib>
#include <memory>
#include <utility>

#include "ai/chat_stream.hpp"
#include "ai/provider_endpoints.hpp"
#include "ipc/state.hpp"
#include "knowledge_pack/store.hpp"
#include "tools/accounting_test_endpoints.hpp"

namespace vantrel {

inline void aim_at_test_endpoints(ipc::StateRegistry& states) {
    {
        AiProviderEndpoints endpoints;
        if (const char* url = std::getenv("VANTREL_TEST_OPENAI_URL")) endpoints.openai = url;
        if (const char* url = std::getenv("VANTREL_TEST_ANTHROPIC_URL")) endpoints.anthropic = url;
        set_ai_provider_endpoints_for_testing(std::move(endpoints));
    }
    if (const char* url = std::getenv("VANTREL_TEST_LOCAL_MODEL_URL"); url && *url)
        set_local_model_server_url_for_testing(url);
    aim_accounting_at_test_fakes();
    if (const char* url = std::getenv("VANTREL_TEST_MODEL_URL"); url && *url) {
        set_local_model_server_url_for_testing(url);
        set_ai_provider_endpoints_for_testing({url, url});
    }
    if (const char* dir = std::getenv("VANTREL_TEST_KNOWLEDGE_PACKS_HOME"); dir && *dir) {
        auto places = default_knowledge_pack_places();
        places.build_time_dir = dir;
        states.manage(std::make_shared<KnowledgePackPlaces>(std::move(places)));
    }
}

}  // namespace vantrel
