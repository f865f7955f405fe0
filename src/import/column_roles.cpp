#include "import/column_roles.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <set>
#include <tuple>

#include "import/cell_values.hpp"
#include "import/mapping_rules.hpp"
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

// A header that says plainly whose money it is, over one that only says "name" or "account".
bool names_customer_plainly(const std::string& lower_header) {
    return contains_any(lower_header, {"customer", "client", "buyer"});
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
    // Commas and sizes as normalisation reads them: a column of "1,2,3" or of card numbers is no
    // amount.
    const auto digits = without_thousands_separators(t);
    if (!digits) return false;
    const auto value = parse_float(*digits);
    return value && !(std::fabs(*value) > kMaxAmount);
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
    // A bank statement's description says where money went: the merchant or payee is no customer.
    if (!names_customer_plainly(h) &&
        contains_any(h, {"narrative", "details", "particulars", "memo", "merchant", "payee"}))
        return {"service", 0.8};
    // Ids name no one: a payment service's customer ids, order numbers.
    if (contains_any(h, {"customer", "client", "name", "contact", "company", "buyer", "account"}) &&
        !share_above(samples, 0.5, is_id_shaped))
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

namespace {

// The header's words, lower-cased: letters and digits, anything else between them.
std::vector<std::string> header_words(std::string_view header) {
    std::vector<std::string> words(1);
    for (char c : lower_case(header)) {
        const bool word_char = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c & 0x80);
        if (word_char) words.back().push_back(c);
        else if (!words.back().empty()) words.emplace_back();
    }
    if (words.back().empty()) words.pop_back();
    return words;
}

// Whether the header has one of the single words, or one of the pairs as two words in a row.
bool names_any(std::string_view header, const MoneyWords& names) {
    const auto words = header_words(header);
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (std::find(names.words.begin(), names.words.end(), words[i]) != names.words.end()) return true;
        if (i + 1 < words.size())
            for (const auto& [a, b] : names.pairs)
                if (words[i] == a && words[i + 1] == b) return true;
    }
    return false;
}

constexpr int kDateRank = 0, kAmountRank = 1;

bool sample_reads(int kind, const std::string& sample, bool workbook) {
    if (kind == kDateRank) return column_date(sample, DateColumn{.order = DateOrder::day_first, .serial_days = workbook}).has_value();
    return parse_amount(sample).has_value();
}

// More than half of the samples read as the role; for a role of text, any sample will do.
bool samples_read_as(std::string_view role, const std::vector<std::string>& samples, bool workbook) {
    const int kind = role == "date" ? kDateRank : role == "amount" ? kAmountRank : -1;
    if (samples.empty()) return false;
    if (kind < 0) return true;
    const auto reading = std::count_if(samples.begin(), samples.end(),
                                       [&](const std::string& s) { return sample_reads(kind, s, workbook); });
    return static_cast<std::size_t>(reading) * 2 > samples.size();
}

void demote(ColumnProposal& p) {
    p.role = "ignore";
    p.confidence = 0.3;
}

}  // namespace

bool names_money_out(std::string_view header) { return names_any(header, kMoneyOutWords); }

bool names_money_in(std::string_view header) { return names_any(header, kMoneyInWords); }

bool names_balance(std::string_view header) { return lower_case(header).find("balance") != std::string::npos; }

MoneyDirection money_direction(std::string_view header) {
    const bool out = names_money_out(header), in = names_money_in(header);
    if (out == in) return MoneyDirection::none;
    return out ? MoneyDirection::out : MoneyDirection::in;
}

bool is_money_pair(const std::vector<std::string_view>& amount_headers) {
    if (amount_headers.size() != 2) return false;
    const auto a = money_direction(amount_headers[0]), b = money_direction(amount_headers[1]);
    return (a == MoneyDirection::out && b == MoneyDirection::in) || (a == MoneyDirection::in && b == MoneyDirection::out);
}

bool is_id_shaped(std::string_view sample) {
    const std::string_view t = trim_unicode(sample);
    bool letter = false, digit = false, mark = false, blank = false;
    for (char c : t) {
        const auto u = static_cast<unsigned char>(c);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || u >= 0x80) letter = true;
        else if (c >= '0' && c <= '9') digit = true;
        else if (c == '#' || c == '_') mark = true;
        else if (c == ' ' || c == '\t') blank = true;
        // An email address is how a payment service knows its customer, and the owner too.
        else if (c == '@') return false;
    }
    // Digits without a letter (an account number, a phone number) name no one either.
    if (digit && !letter) return true;
    return !blank && (digit || mark);
}

void keep_one_column_per_role(std::vector<ColumnProposal>& proposals, bool workbook) {
    std::set<std::string> taken;
    for (const auto& p : proposals)
        if (p.remembered && p.role != "ignore") taken.insert(p.role);

    // A column of one value would make every row one customer's.
    for (auto& p : proposals)
        if (!p.remembered && p.role == "customer" && p.one_value) demote(p);

    // Money out and money in, each the leftmost column that names only that way and holds
    // amounts (or nothing yet), are the amount together. A column of "D" and "C" markers under a
    // "Debit/Credit" header names both ways, and is no amount.
    bool money_pair = false;
    if (!taken.contains("amount")) {
        auto names = [&](MoneyDirection direction) {
            return std::find_if(proposals.begin(), proposals.end(), [&](const ColumnProposal& p) {
                return !p.remembered && money_direction(p.header) == direction &&
                       (p.samples.empty() || samples_read_as("amount", p.samples, workbook));
            });
        };
        const auto out = names(MoneyDirection::out), in = names(MoneyDirection::in);
        if (out != proposals.end() && in != proposals.end()) {
            for (auto& p : proposals)
                if (!p.remembered && p.role == "amount") demote(p);
            out->role = in->role = "amount";
            out->confidence = in->confidence = 0.9;
            money_pair = true;
        }
    }

    std::set<std::string> roles;
    for (const auto& p : proposals)
        if (!p.remembered && p.role != "ignore") roles.insert(p.role);
    for (const auto& role : roles) {
        if (role == "amount" && money_pair) continue;
        std::vector<std::size_t> holders;
        for (std::size_t i = 0; i < proposals.size(); ++i)
            if (!proposals[i].remembered && proposals[i].role == role) holders.push_back(i);
        if (taken.contains(role)) {
            for (auto i : holders) demote(proposals[i]);
            continue;
        }
        // Ranked: not a running balance, samples that read, a customer's plain header, confidence;
        // the leftmost of equals.
        auto rank = [&](std::size_t i) {
            const auto& p = proposals[i];
            return std::tuple(role == "amount" && names_balance(p.header) ? 0 : 1,
                              samples_read_as(role, p.samples, workbook) ? 1 : 0,
                              role == "customer" && names_customer_plainly(lower_case(p.header)) ? 1 : 0,
                              p.confidence);
        };
        std::size_t keeper = holders.front();
        for (auto i : holders)
            if (rank(i) > rank(keeper)) keeper = i;
        for (auto i : holders)
            if (i != keeper) demote(proposals[i]);
    }
}

void propose_description(std::vector<ColumnProposal>& proposals, bool workbook) {
    if (std::any_of(proposals.begin(), proposals.end(), [](const ColumnProposal& p) { return p.role == "service"; }))
        return;
    // Text: neither a date nor an amount, and no id.
    auto text = [&](const std::string& s) {
        return !sample_reads(kDateRank, s, workbook) && !sample_reads(kAmountRank, s, workbook) && !is_id_shaped(s);
    };
    ColumnProposal* best = nullptr;
    std::size_t best_values = 1;
    for (auto& p : proposals) {
        if (p.remembered || p.role != "ignore" || !share_above(p.samples, 0.5, text)) continue;
        std::set<std::string> values;
        for (const auto& s : p.samples) values.insert(lower_case(trim_unicode(s)));
        if (values.size() > best_values) {
            best = &p;
            best_values = values.size();
        }
    }
    if (!best) return;
    best->role = "service";
    best->confidence = 0.6;
}

}  // namespace vantrel::import
