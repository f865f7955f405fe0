// Which number format codes show a date.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "import/workbook_sheet.hpp"

namespace {

using vantrel::import::workbook::date_format_code;

TEST(WorkbookNumberFormats, CodeShowsADate) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"d/mm/yyyy", true},
        {"YYYY-MM-DD", true},
        {"mmm", true},                 // a month alone
        {"[$-409]mmmm", true},         // a locale in brackets
        {"[Red]mm", true},
        {"h:mm", false},               // minutes of a time of day
        {"mm:ss", false},
        {"[h]:mm", false},
        {"#,##0.00", false},
        {"\"d\"0", false},             // quoted text
        {"\\d0", false},               // an escaped character
        {"_d0", false},                // padding as wide as a d
        {"0.00;d", false},             // only the first section counts
        {"[mm", false},                // an unclosed bracket
        // Long codes cost their length once: these took most of a minute when every "m" looked
        // through the whole code again.
        {std::string(160000, 'm') + "h", false},
        {std::string(160000, 'm'), true},
        {std::string(160000, '#') + "d", true},
    };
    for (const auto& [code, date] : cases) EXPECT_EQ(date_format_code(code), date) << code.substr(0, 40);
}

}  // namespace
