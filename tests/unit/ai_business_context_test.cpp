// The analyst's view of the business (golden texts from a fixture database), the assembled system
// prompt, and the chat commands from the page's call to the request the model service receives.

#include <fmt/format.h>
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
    const ContextTransactionTotals no_sales{};
    const ContextCustomerRow one{"Solo", 2, 500, std::nullopt, std::nullopt};
    const std::string single = format_business_context({}, no_sales, {}, {one}, {1, 500}, std::nullopt, {});
    EXPECT_NE(single.find("Top customer: Solo ($500.00)\nCustomer concentration (top 3): 100% of revenue\n"
                          "Average customer value: $500.00\n"),
              std::string::npos);
    EXPECT_EQ(single.find("[No business data"), std::string::npos);

    const ContextCustomerRow zero{"Zero", 0, 0, std::nullopt, std::nullopt};
    EXPECT_NE(format_business_context({}, no_sales, {}, {zero, zero}, {2, 0}, std::nullopt, {})
                  .find("(top 3): 0% of revenue\nAverage customer value: $0.00\n"),
              std::string::npos);

    const ContextTransactionRow sale{"2024-01-01", "income", 10, std::nullopt, std::nullopt, std::nullopt};
    const ContextTransactionTotals one_sale{1, 10, 1, 0, 0, "2024-01-01", "2024-01-01"};
    const std::string sales_only = format_business_context({sale}, one_sale, {}, {}, {}, std::nullopt, {});
    EXPECT_EQ(sales_only.find("KEY METRICS"), std::string::npos);
    EXPECT_EQ(sales_only.find("[No business data"), std::string::npos);

    const std::string bare = format_business_context({}, no_sales, {}, {}, {}, ContextBusinessRow{"Bare", {}, {}, {}}, {});
    EXPECT_TRUE(bare.starts_with("=== BUSINESS: Bare ===\n\n=== TRANSACTIONS (0 total) ===\n")) << bare;
}

// The context's figures cover every record, as the screens' figures do, while only the newest
// transactions and the most valuable customers are listed row by row; the headings say both.
TEST_F(AnalystTest, TotalsCoverEveryRecordWhileTheListsStayShort) {
    struct Case {
        int transactions;
        int customers;
        std::vector<std::string> holds;
        std::size_t listed_transactions;
        std::size_t listed_customers;
    };
    const std::vector<Case> cases = {
        {0, 0, {"=== TRANSACTIONS (0 total) ===\nRevenue: $0.00 from 0 transactions\n", "[No business data"}, 0, 0},
        {3, 2,
         {"=== TRANSACTIONS (3 total) ===\nRevenue: $200.00 from 2 transactions\nExpenses: $50.00 from 1 transactions\n"
          "Gross profit: $150.00 (revenue less expenses, before labour)\n",
          "Net profit: $150.00 (gross profit less labour cost)\n\nDate range: 2024-01-01 to 2024-01-03\n",
          "=== CUSTOMERS (2 total) ===\n"},
         3, 2},
        // 602 rows over a year: every second an income of 100 (one typed "revenue"), every other an
        // expense of -40 (counted by its size); 150 customers worth 10 each.
        {602, 150,
         {"=== TRANSACTIONS (602 total; the 200 most recent listed below) ===\n"
          "Revenue: $30100.00 from 301 transactions\nExpenses: $12040.00 from 301 transactions\n"
          "Gross profit: $18060.00 (revenue less expenses, before labour)\n",
          "=== CUSTOMERS (150 total; the 100 of highest lifetime value listed below) ===\n",
          "Customer concentration (top 3): 2% of revenue\nAverage customer value: $10.00\n"},
         200, 100},
    };
    for (const auto& c : cases) {
        h.exec("DELETE FROM transactions; DELETE FROM customers;");
        for (int i = 0; i < c.transactions; ++i) {
            const bool income = i % 2 == 0;
            const std::string date = c.transactions == 3 ? fmt::format("2024-01-0{}", i + 1)
                                                         : fmt::format("2024-{:02}-{:02}", 1 + i * 12 / c.transactions, 1 + i % 28);
            h.exec(fmt::format("INSERT INTO transactions (id, date, type, amount, created_at) VALUES ('t{}', '{}', '{}', {}, 'x')",
                               i, date, i == 2 ? "revenue" : income ? "income" : "expense",
                               income ? 100 : c.transactions == 3 ? 50 : -40));
        }
        for (int i = 0; i < c.customers; ++i)
            h.exec(fmt::format("INSERT INTO customers (id, name, lifetime_value, created_at, updated_at) VALUES "
                               "('c{}', 'Customer {}', 10, 'x', 'x')", i, i));
        const std::string text = context();
        for (const auto& expected : c.holds) EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
        std::size_t transaction_lines = 0, customer_lines = 0;
        std::istringstream lines(text);
        for (std::string l; std::getline(lines, l);) {
            if (l.starts_with("2024-")) ++transaction_lines;
            if (l.starts_with("Customer ") && l.find(" | ") != std::string::npos) ++customer_lines;
        }
        EXPECT_EQ(transaction_lines, c.listed_transactions);
        EXPECT_EQ(customer_lines, c.listed_customers);
        const auto coverage = read_business_context_coverage(*h.db);
        ASSERT_TRUE(coverage);
        EXPECT_EQ(coverage->transactions_total, c.transactions);
        EXPECT_EQ(static_cast<std::size_t>(coverage->transactions_listed), c.listed_transactions);
        EXPECT_EQ(coverage->customers_total, c.customers);
        EXPECT_EQ(static_cast<std::size_t>(coverage->customers_listed), c.listed_customers);
    }
}

// A value of the shared cases as an SQL literal.
std::string sql_literal(const json& value) {
    if (value.is_null()) return "NULL";
    if (value.is_string()) return "'" + value.get<std::string>() + "'";
    return value.dump();
}

// The labour cost and the net profit the analyst is told are the Profitability screen's. The cases
// are shared with the page's own figure tests (figures.test.ts), so the two rules cannot drift.
TEST_F(AnalystTest, LabourCostAndNetProfitAreTheProfitabilityScreens) {
    for (const json& c : json::parse(fixture("labour_cost_cases.json"))) {
        SCOPED_TRACE(c["name"].get<std::string>());
        h.exec("DELETE FROM payroll_runs; DELETE FROM employees; DELETE FROM transactions;"
               "INSERT INTO transactions (id, date, type, amount, created_at) VALUES "
               "('t1', '2025-03-01', 'income', 1000000, 'x'), ('t2', '2025-03-02', 'expense', -250, 'x');");
        int n = 0;
        for (const json& wages : c["payroll_runs"]) {
            h.exec(fmt::format("INSERT INTO payroll_runs (id, pay_period_start, pay_period_end, payment_date, "
                               "total_gross_wages) VALUES ('r{0}', '2025-0{1}-01', '2025-0{1}-14', '2025-0{1}-15', {2})",
                               n, 1 + n % 9, sql_literal(wages)));
            ++n;
        }
        for (const json& e : c["employees"])
            h.exec(fmt::format("INSERT INTO employees (id, first_name, last_name, status, pay_rate, pay_frequency, "
                               "employment_type, casual_loading_rate) VALUES ('e{0}', 'E', 'Staff {0:02}', {1}, {2}, "
                               "{3}, {4}, {5})",
                               ++n, sql_literal(e["status"]), sql_literal(e["pay_rate"]),
                               sql_literal(e["pay_frequency"]), sql_literal(e["employment_type"]),
                               sql_literal(e["casual_loading_rate"])));
        const double labour = c["labour_cost"];
        const std::size_t runs = c["payroll_runs"].size();
        const std::string basis =
            c["estimated"].get<bool>()
                ? "no pay run records wages; estimated as 12 months of the active employees' pay"
                : fmt::format("gross wages of {} recorded pay run{}", runs, runs == 1 ? "" : "s");
        const std::string text = context();
        EXPECT_NE(text.find(fmt::format("Expenses: $250.00 from 1 transactions\n"
                                        "Gross profit: $999750.00 (revenue less expenses, before labour)\n"
                                        "Labour cost: ${:.2f} ({})\n"
                                        "Net profit: ${:.2f} (gross profit less labour cost)\n",
                                        labour, basis, 999750 - labour)),
                  std::string::npos)
            << text;
    }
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

// The packs named as sent are exactly the sections written: one that fails to load is in neither.
TEST(KnowledgeContext, SectionsInPlanOrderAndMissingPacksLeftOut) {
    const ContextPlan plan = debug_context_plan("revenue and profit", "local", "retail");
    ASSERT_EQ(plan.framework_packs, (std::vector<std::string>{"profitability", "revenue"}));
    FixedPacks some(std::map<std::string, std::string>{{"core", "C\r\n"}, {"revenue", "R"}, {"benchmarks/retail", "B"}});
    const KnowledgeContext built = build_knowledge_context(plan, "kavel", some);
    EXPECT_EQ(built.text, "[CORE KNOWLEDGE]\nC\r\n\n\n[ANALYTICAL FRAMEWORK: REVENUE]\nR\n\n[INDUSTRY BENCHMARKS]\nB");
    EXPECT_EQ(built.packs, (std::vector<std::string>{"core", "revenue", "benchmarks/retail"}));
    FixedPacks framework_only(std::map<std::string, std::string>{{"health_scoring", "H"}});
    const KnowledgeContext framework =
        build_knowledge_context(debug_context_plan("", "local", std::nullopt), "kavel", framework_only);
    EXPECT_EQ(framework.text, "[ANALYTICAL FRAMEWORK: HEALTH_SCORING]\nH");
    EXPECT_EQ(framework.packs, std::vector<std::string>{"health_scoring"});
    NoKnowledgePacks none;
    EXPECT_EQ(build_knowledge_context(plan, "kavel", none).text, "");
    EXPECT_TRUE(build_knowledge_context(plan, "kavel", none).packs.empty());
}

TEST_F(AnalystTest, CloudChatStreamsWithTheAssembledPrompt) {
    ASSERT_TRUE(h.call("save_api_key", R"({"provider":"anthropic","key":"sk-ant-test-999"})"));
    h.exec(fixture("business.sql"));
    server.on("POST", "/v1/messages", Reply::sse({anthropic_delta("Hello")}));

    EXPECT_EQ(h.call("chat_with_kavel", R"({"messages":[{"role":"user","content":"hi"}]})"), "null");
    ASSERT_TRUE(events->wait_for_end());
    EXPECT_EQ(events->answer(), "Hello");
    // Before the answer, which packs went with the question: none is installed here.
    EXPECT_EQ(events->events().front(), (EventRecorder::Event{"kavel-stream-packs", "[]"}));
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
