/*
 * Pins the exact text the reply writers produce, from single numbers and strings up to whole
 * records. The first tests call the number and string writers directly, and the later ones go
 * through write_reply with scalars, optionals, pairs, lists and records, where the same number and
 * string forms turn up nested. Expected values are compared as full text, so a change in spacing,
 * key order or number form fails here even if the JSON would still parse to the same data. The
 * tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "deep_link.hpp"
#include "ipc/record.hpp"
#include "ipc/reply.hpp"
#include "records/chat_records.hpp"
#include "records/workforce.hpp"

namespace vantrel::ipc {
namespace {

// Plain notation runs from 0.00001 up to just below 1e16, and values outside that range take an
// exponent. A whole number keeps ".0" in plain form but gets none in exponent form: 1e15 gives
// "1000000000000000.0", 1e16 gives "1e+16". Negative zero keeps its sign, and NaN and both
// infinities become null because JSON has no spelling for them.
TEST(IpcReplyFloat, WritesTheReplyForms) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::pair<double, const char*> cases[] = {
        {1500.0, "1500.0"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {12.34, "12.34"},
        {0.0025, "0.0025"},
        {0.1, "0.1"},
        {-20.5, "-20.5"},
        {0.00001, "0.00001"},
        {0.000012, "0.000012"},
        {0.000001, "1e-6"},
        {9.99e-6, "9.99e-6"},
        {3e-7, "3e-7"},
        {1.25e-10, "1.25e-10"},
        {1e15, "1000000000000000.0"},
        {9999999999999998.0, "9999999999999998.0"},
        {1e16, "1e+16"},
        {1e17, "1e+17"},
        {2.5e21, "2.5e+21"},
        {-2.5e21, "-2.5e+21"},
        {123456789.125, "123456789.125"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {5e-324, "5e-324"},
        {std::nan(""), "null"},
        {inf, "null"},
        {-inf, "null"},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(format_json_double(value), expected) << value;
}

TEST(IpcReplyString, EscapesTheShortestForm) {
    // The control-character case passes its length, 4, since a string built from the bare literal
    // would end at the leading zero byte. Literals such as "a\xFF" "b\xC3" are split because b is
    // a hex digit and would otherwise be read into the escape. The bytes ED A0 80 encode a
    // surrogate, which UTF-8 forbids, and give three replacements, one a byte.
    const std::pair<std::string, std::string> cases[] = {
        {"plain", R"("plain")"},
        {"", R"("")"},
        {"say \"hi\"\\", R"("say \"hi\"\\")"},
        {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {std::string("\x00\x01\x0b\x1f", 4), R"("\u0000\u0001\u000b\u001f")"},
        {"a/b\x7f", "\"a/b\x7f\""},
        {"Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "\"Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\""},
        // Broken UTF-8 would make the whole reply unparsable for the page.
        {"a\xFF" "b\xC3", "\"a\xEF\xBF\xBD" "b\xEF\xBF\xBD\""},
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (const auto& [text, expected] : cases) {
        std::string out;
        append_json_string(out, text);
        EXPECT_EQ(out, expected);
    }
}

// Plain text is passed over several bytes at a time: a byte to escape or check is found wherever it
// falls in a long text, also next to another one and in the last bytes.
TEST(IpcReplyString, FindsEveryByteToEscapeInALongText) {
    // Space, 0x7f and the well-formed multibyte characters must come through unchanged; they sit
    // next to the ranges that are escaped or replaced.
    const std::pair<std::string, std::string> bytes[] = {
        {"\"", "\\\""}, {"\\", "\\\\"}, {"\n", "\\n"}, {"\x01", "\\u0001"}, {"\x1f", "\\u001f"},
        {" ", " "}, {"\x7f", "\x7f"}, {"\xC3\xA9", "\xC3\xA9"}, {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"\xFF", "\xEF\xBF\xBD"}, {"\"\x02", "\\\"\\u0002"},
    };
    for (const auto& [byte, escaped] : bytes) {
        for (std::size_t at = 0; at <= 20; ++at) {
            // The filler always totals 20 letters, so only the position moves: at 3 there are
            // three a's, the byte, then 17 b's, and at 20 the byte ends the text.
            const std::string text = std::string(at, 'a') + byte + std::string(20 - at, 'b');
            std::string out;
            append_json_string(out, text);
            EXPECT_EQ(out, "\"" + std::string(at, 'a') + escaped + std::string(20 - at, 'b') + "\"") << at;
        }
    }
}

TEST(IpcReplyString, RefusesIllFormedTextWhereItMustBeKeptExactly) {
    struct Case {
        std::string text;
        bool written;
        std::string replaced;  // what the reply mode writes for the same text
    };
    const Case cases[] = {
        {"Caf\xC3\xA9 \"q\"\n", true, "\"Caf\xC3\xA9 \\\"q\\\"\\n\""},
        {"", true, "\"\""},
        {"cut \xE2\x82 short", false, "\"cut \xEF\xBF\xBD short\""},  // one replacement for the cut sequence
        {"\xC0\xAF", false, "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (const auto& c : cases) {
        // Starting from "[" rather than an empty string shows that a refusal also leaves earlier
        // output in place.
        std::string refused = "[";
        EXPECT_EQ(append_json_string(refused, c.text, IllFormedText::refuse), c.written) << c.text;
        EXPECT_EQ(refused, c.written ? "[" + c.replaced : "[") << "nothing is appended to a refused text";
        std::string replaced;
        // Replace mode reports success even for ill-formed text, so its result can't be used to
        // detect bad input.
        EXPECT_TRUE(append_json_string(replaced, c.text, IllFormedText::replace));
        EXPECT_EQ(replaced, c.replaced);
    }
}

TEST(IpcReplyShapes, WritesEveryResultShape) {
    EXPECT_EQ(null_reply(), "null");
    EXPECT_EQ(write_reply(true), "true");
    // 4000000000 is above the signed 32-bit maximum of 2147483647, so a writer that narrowed to
    // int32 would print a negative number.
    EXPECT_EQ(write_reply(std::uint32_t{4000000000u}), "4000000000");
    EXPECT_EQ(write_reply(std::int32_t{-7}), "-7");
    EXPECT_EQ(write_reply(std::string("line\n\"q\"")), R"("line\n\"q\"")");
    EXPECT_EQ(write_reply(std::optional<std::string>{}), "null");
    // A present but empty string stays "", distinct from the null of an absent one.
    EXPECT_EQ(write_reply(std::optional<std::string>{""}), R"("")");
    EXPECT_EQ(write_reply(std::pair<std::string, std::string>{"sk-1", "anthropic"}), R"(["sk-1","anthropic"])");
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(write_reply(Pairs{}), "[]");
    EXPECT_EQ(write_reply(Pairs{{"a", "1"}, {"b", ""}}), R"([["a","1"],["b",""]])");
    EXPECT_EQ(write_reply(std::vector<double>{1.0, 1e-6}), "[1.0,1e-6]");
    // RawJson is inserted as it stands, without quotes or escaping, so its content must already be
    // valid JSON.
    EXPECT_EQ(write_reply(RawJson{R"({"x":1})"}), R"({"x":1})");
}

TEST(IpcReplyRecords, KeysInDeclarationOrderWithNullForAbsent) {
    AuthDeepLink link{"signup", std::nullopt, "", "vantrel://x"};
    EXPECT_EQ(write_reply(link),
              R"({"link_type":"signup","access_token":null,"refresh_token":"","raw_url":"vantrel://x"})");
    EXPECT_EQ(write_reply(std::optional<AuthDeepLink>{}), "null");
    EXPECT_EQ(write_reply(std::vector<ChatMessage>{}), "[]");
    EXPECT_EQ(write_reply(std::vector<ChatMessage>{{"user", "hi"}}), R"([{"role":"user","content":"hi"}])");
    EXPECT_EQ(write_reply(std::vector<ChatMessage>{{"user", "a"}, {"assistant", "b"}}),
              R"([{"role":"user","content":"a"},{"role":"assistant","content":"b"}])");

    LaborCostCalculation calc;
    calc.id = "id-1";
    // The integer count is written as 3, while 38 and 1500 land in floating-point fields and come
    // out as 38.0 and 1500.0.
    calc.num_employees = 3;
    calc.hours_per_week = 38;
    calc.weekly_pay = 1500;
    calc.total_annual_cost = std::nan("");  // not finite: null, even where a value is always expected
    const std::string json = write_reply(calc);
    // The prefix fixes the order of the first keys and shows that unset fields are still written,
    // as "" or null, rather than dropped.
    EXPECT_TRUE(json.starts_with(
        R"({"id":"id-1","name":"","created_at":"","num_employees":3,"employment_pay_type":"","hourly_rate":null,"weekly_pay":1500.0,)"))
        << json;
    EXPECT_NE(json.find(R"("annual_salary":null,"hours_per_week":38.0,)"), std::string::npos);
    EXPECT_TRUE(json.ends_with(R"("total_monthly_cost":0.0,"total_annual_cost":null})"));
}

}  // namespace
}  // namespace vantrel::ipc
