// The analyst's view of the business (golden texts from a fixture database), the assembled system
// prompt, and the chat commands from the page's call to the request the model service receives.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "ai/provider_endpoints.hpp"
#include "ai/business_context.hpp"
#include "ai/chat_stream.hpp"
#include "ai/knowledge.hpp"
#include "ai/persona.hpp"
#include "command_test_support.hpp"
#include "commands/chat.hpp"
#include "credential_test_support.hpp"
#include "fake_server.hpp"
#include "model_fakes.hpp"

namespace vantrel {
namespace {

using nlohmann::json;
using namespace testsupport;

std::string fixture(const std::string& name) {
    std::ifstream in(std::string(VANTREL_TEST_FIXTURES) + "/analyst/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) throw std::runtime_error("missing fixture " + name);
    return text.str();
}

struct AnalystTest : ::testing::Test {
    std::shared_ptr<EventRecorder> events = std::make_shared<EventRecorder>();
    cmdtest::Harness h{std::make_shared<credtest::MemoryCredentialStore>(), events};
    FakeServer server;

    AnalystTest() {
        set_ai_provider_endpoints_for_testing({server.base_url(), server.base_url()});
        set_local_model_server_url_for_testing(server.base_url());
    }
    ~AnalystTest() override {
        set_ai_provider_endpoints_for_testing({});
        set_local_model_server_url_for_testing({});
    }

    std::string context() {
        auto built = build_business_context(*h.db);
        if (!built) throw std::runtime_error(built.error());
        return built->text;
    }
    // The system prompt the provider received in the only request so far.
    std::string received_system_prompt() {
        EXPECT_TRUE(server.wait_for_requests(1));
        const auto body = json::parse(server.requests().at(0).body);
        return body.contains("system") ? body["system"].get<std::string>()
                                       : body["messages"][0]["content"].get<std::string>();
    }
};

TEST_F(AnalystTest, BusinessContextGoldenTexts) {
    EXPECT_EQ(context(), fixture("empty_context.txt"));
    h.exec(fixture("business.sql"));
    EXPECT_EQ(context(), fixture("business_context.txt"));
    EXPECT_EQ(build_business_context(*h.db)->industry, "Trades");
}

TEST(BusinessContextFormat, EdgeCases) {
    const ContextCustomerRow one{"Solo", 2, 500, std::nullopt, std::nullopt};
    const std::string single = format_business_context({}, {one}, std::nullopt, {});
    EXPECT_NE(single.find("Top customer: Solo ($500.00)\nCustomer concentration (top 3): 100% of revenue\n"
                          "Average customer value: $500.00\n"),
              std::string::npos);
    EXPECT_EQ(single.find("[No business data"), std::string::npos);

    const ContextCustomerRow zero{"Zero", 0, 0, std::nullopt, std::nullopt};
    EXPECT_NE(format_business_context({}, {zero, zero}, std::nullopt, {}).find("(top 3): 0% of revenue\nAverage customer value: $0.00\n"),
              std::string::npos);

    const ContextTransactionRow sale{"2024-01-01", "income", 10, std::nullopt, std::nullopt, std::nullopt};
    const std::string sales_only = format_business_context({sale}, {}, std::nullopt, {});
    EXPECT_EQ(sales_only.find("KEY METRICS"), std::string::npos);
    EXPECT_EQ(sales_only.find("[No business data"), std::string::npos);

    const std::string bare = format_business_context({}, {}, ContextBusinessRow{"Bare", {}, {}, {}}, {});
    EXPECT_TRUE(bare.starts_with("=== BUSINESS: Bare ===\n\n=== TRANSACTIONS (0 total) ===\n")) << bare;

    std::vector<ContextTransactionRow> many(350, sale);
    const std::string big = format_business_context(many, {}, std::nullopt, {});
    EXPECT_NE(big.find("=== TRANSACTIONS (350 total) ===\nRevenue: $3500.00 from 350 transactions\n"), std::string::npos);
    std::size_t listed = 0;
    for (std::size_t at = big.find("2024-01-01 | income"); at != std::string::npos; at = big.find("2024-01-01 | income", at + 1))
        ++listed;
    EXPECT_EQ(listed, 200u);
}

TEST_F(AnalystTest, RequiredColumnHoldingNullFailsTheRequest) {
    ASSERT_TRUE(h.call("save_api_key", R"({"provider":"openai","key":"sk-test-1234567"})"));
    h.exec("INSERT INTO customers (id, name, lifetime_value, created_at, updated_at) VALUES ('c', 'N', NULL, 'x', 'x')");
    const auto built = build_business_context(*h.db);
    ASSERT_FALSE(built);
    EXPECT_EQ(h.call("chat_with_kavel", R"({"messages":[]})"), std::unexpected(built.error()));
    EXPECT_TRUE(server.requests().empty());
}

TEST(SystemPrompt, PersonaShapeAndAssembly) {
    EXPECT_EQ(kKavelPersonaPrompt.size(), 1333u);
    EXPECT_FALSE(kKavelPersonaPrompt.ends_with("\n"));
    EXPECT_EQ(kKavelPersonaPrompt.find('\r'), std::string_view::npos);
    std::size_t breaks = 0;
    for (std::size_t at = kKavelPersonaPrompt.find("\n\n"); at != std::string_view::npos;
         at = kKavelPersonaPrompt.find("\n\n", at + 2))
        ++breaks;
    EXPECT_EQ(breaks, 4u);
    EXPECT_EQ(kKavelPersonaPrompt.find("\n\n\n"), std::string_view::npos);
    EXPECT_NE(kKavelPersonaPrompt.find("Limit recommendations to 3 at a time."), std::string_view::npos);

    const std::string persona(kKavelPersonaPrompt);
    EXPECT_EQ(assemble_system_prompt("", "CTX\n"), persona + "\n\nHere is the user's business data:\nCTX\n");
    EXPECT_EQ(assemble_system_prompt("KNOW", "CTX\n"), persona + "\n\nKNOW\n\nHere is the user's business data:\nCTX\n");
}

// Packs by name; any other name is missing.
class FixedPacks final : public KnowledgePackSource {
public:
    explicit FixedPacks(std::map<std::string, std::string> packs) : packs_(std::move(packs)) {}
    std::expected<std::string, std::string> load(std::string_view, std::string_view name) override {
        const auto it = packs_.find(std::string(name));
        if (it == packs_.end()) return std::unexpected(std::string("no such pack"));
        return it->second;
    }

private:
    std::map<std::string, std::string> packs_;
};

TEST(KnowledgeContext, SectionsInPlanOrderAndMissingPacksLeftOut) {
    const ContextPlan plan = debug_context_plan("revenue and profit", "local", "retail");
    FixedPacks some(std::map<std::string, std::string>{{"core", "C\r\n"}, {"revenue", "R"}, {"benchmarks/retail", "B"}});
    EXPECT_EQ(build_knowledge_context(plan, "kavel", some),
              "[CORE KNOWLEDGE]\nC\r\n\n\n[ANALYTICAL FRAMEWORK: REVENUE]\nR\n\n[INDUSTRY BENCHMARKS]\nB");
    FixedPacks framework_only(std::map<std::string, std::string>{{"health_scoring", "H"}});
    EXPECT_EQ(build_knowledge_context(debug_context_plan("", "local", std::nullopt), "kavel", framework_only),
              "[ANALYTICAL FRAMEWORK: HEALTH_SCORING]\nH");
    NoKnowledgePacks none;
    EXPECT_EQ(build_knowledge_context(plan, "kavel", none), "");
}

TEST_F(AnalystTest, CloudChatStreamsWithTheAssembledPrompt) {
    ASSERT_TRUE(h.call("save_api_key", R"({"provider":"anthropic","key":"sk-ant-test-999"})"));
    h.exec(fixture("business.sql"));
    server.on("POST", "/v1/messages", Reply::sse({anthropic_delta("Hello")}));

    EXPECT_EQ(h.call("chat_with_kavel", R"({"messages":[{"role":"user","content":"hi"}]})"), "null");
    ASSERT_TRUE(events->wait_for_end());
    EXPECT_EQ(events->answer(), "Hello");
    EXPECT_EQ(events->events().back().first, "kavel-stream-done");
    EXPECT_EQ(received_system_prompt(), std::string(kKavelPersonaPrompt) + "\n\nHere is the user's business data:\n" +
                                            fixture("business_context.txt"));
    EXPECT_EQ(server.requests().at(0).header("x-api-key"), "sk-ant-test-999");
}

TEST_F(AnalystTest, CloudChatCredentialFailures) {
    EXPECT_EQ(h.call("chat_with_kavel", R"({"messages":[]})"),
              std::unexpected(std::string("No API key configured. Go to Settings to add your API key.")));
    ASSERT_TRUE(h.call("save_api_key", R"({"provider":"openai","key":"sk-test-1234567"})"));
    ASSERT_TRUE(h.call("delete_api_key"));
    EXPECT_EQ(h.call("chat_with_kavel", R"({"messages":[]})"),
              std::unexpected(std::string("No API key configured. Go to Settings to add your API key.")));
    EXPECT_EQ(h.call("chat_with_kavel", R"({"messages":[{"role":"user"}]})"),
              std::unexpected(std::string("invalid args `messages` for command `chat_with_kavel`: missing field `content`")));
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(events->events().empty());
}

TEST_F(AnalystTest, LocalChatUsesTheModelSetting) {
    server.on("POST", "/api/chat", Reply::ndjson({ollama_piece("A"), ollama_done()}));
    ASSERT_EQ(h.call("chat_with_kavel_local", R"({"messages":[["user","how is cash?"]]})"), "null");
    ASSERT_TRUE(events->wait_for_end());
    ASSERT_TRUE(h.call("save_setting", R"({"key":"local_model","value":"mistral:7b"})"));
    ASSERT_EQ(h.call("chat_with_kavel_local", R"({"messages":[]})"), "null");
    ASSERT_TRUE(events->wait_for_end(2));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(json::parse(requests[0].body)["model"], "llama3:8b");
    EXPECT_EQ(json::parse(requests[0].body)["messages"][1], (json{{"role", "user"}, {"content", "how is cash?"}}));
    EXPECT_EQ(json::parse(requests[1].body)["model"], "mistral:7b");
    EXPECT_EQ(json::parse(requests[1].body)["messages"][0]["content"],
              std::string(kKavelPersonaPrompt) + "\n\nHere is the user's business data:\n" + fixture("empty_context.txt"));
}

TEST(LatestUserQuery, NewestExactUserRole) {
    EXPECT_EQ(latest_user_query({}), "");
    EXPECT_EQ(latest_user_query({{"user", "a"}, {"assistant", "b"}}), "a");
    EXPECT_EQ(latest_user_query({{"user", "a"}, {"User", "b"}}), "a");
    EXPECT_EQ(latest_user_query({{"assistant", "b"}}), "");
}

}  // namespace
}  // namespace vantrel
