#include "import/column_roles.hpp"

#include <algorithm>
#include <initializer_list>

#include "import/cell_values.hpp"
#include "import/text_rules.hpp"

namespace vantrel::import {

namespace {

bool contains_any(std::string_view text, std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return text.find(w) != text.npos; });
}

// True when more than `threshold` of the samples pass; never with no samples.
template <class Test>
bool share_above(const std::vector<std::string>& samples, double threshold, Test test) {
    if (samples.empty()) return false;
    const auto passing = std::count_if(samples.begin(), samples.end(), [&](const std::string& s) { return test(s); });
    return static_cast<double>(passing) / static_cast<double>(samples.size()) > threshold;
}

void strip_leading_run(std::string_view& text, std::string_view sign) {
    while (text.starts_with(sign)) text.remove_prefix(sign.size());
}

}  // namespace

std::vector<std::string> sample_column_values(const std::vector<std::vector<std::string>>& rows,
                                              std::size_t column, std::size_t row_limit) {
    std::vector<std::string> samples;
    const std::size_t n = std::min(rows.size(), row_limit);
    for (std::size_t r = 0; r < n; ++r) {
        if (column < rows[r].size() && !rows[r][column].empty()) samples.push_back(rows[r][column]);
    }
    return samples;
}

bool is_date_like(std::string_view sample) {
    // Either order will do: normalisation reads a year-last date the other way round when the
    // column's own order makes it impossible.
    return normalize_date(sample, DateOrder::day_first).has_value();
}

bool is_number_like(std::string_view sample) {
    std::string_view t = trim_unicode(sample);
    strip_leading_run(t, "$");
    strip_leading_run(t, "\xC2\xA3");
    strip_leading_run(t, "\xE2\x82\xAC");
    strip_leading_run(t, "-");
    std::string digits;
    for (char c : t)
        if (c != ',') digits.push_back(c);
    return parse_float(digits).has_value();
}

std::size_t count_payment_status_values(const std::vector<std::string>& samples) {
    return static_cast<std::size_t>(std::count_if(samples.begin(), samples.end(), [](const std::string& s) {
        return contains_any(lower_case(s),
                            {"paid", "unpaid", "pending", "overdue", "partial", "cancelled", "refunded"});
    }));
}

RoleGuess detect_column_role(std::string_view header, const std::vector<std::string>& samples) {
    const std::string h = lower_case(header);
    if (contains_any(h, {"date", "time", "day", "period", "when", "created", "issued", "due"})) return {"date", 0.9};
    if (share_above(samples, 0.7, is_date_like)) return {"date", 0.8};
    if (contains_any(h, {"amount", "total", "price", "cost", "value", "revenue", "fee", "charge", "payment",
                         "balance", "subtotal", "gross", "net"}))
        return {"amount", 0.9};
    if (share_above(samples, 0.8, is_number_like)) return {"amount", 0.6};
    if (contains_any(h, {"customer", "client", "name", "contact", "company", "buyer", "account"}))
        return {"customer", 0.85};
    if (contains_any(h, {"category", "type", "class", "group", "department", "division"})) return {"category", 0.85};
    if (contains_any(h, {"status", "state", "paid", "payment_status", "payment status"}))
        return {"payment_status", 0.85};
    if (!samples.empty() &&
        static_cast<double>(count_payment_status_values(samples)) / static_cast<double>(samples.size()) > 0.5)
        return {"payment_status", 0.8};
    if (contains_any(h, {"service", "job", "project", "item", "product", "description", "work", "task"}))
        return {"service", 0.8};
    return {"ignore", 0.3};
}

}  // namespace vantrel::import
