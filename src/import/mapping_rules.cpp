/*
 * Reads column headers as words and decides from them which way a column's money moves, which
 * columns are amounts of different kinds, and whether a mapping can be used. The direction tests
 * and the component search feed mapping_refusal, which lets several columns share the amount role
 * only when they form an out and in pair or are such components. It collects each problem before
 * answering, so the user gets one text with all of them. Nothing here keeps state; results depend
 * on the arguments and the declared word lists.
 */
#include "import/mapping_rules.hpp"

#include <algorithm>
#include <set>

#include "import/import_words.hpp"
#include "import/text_rules.hpp"

namespace vantrel::import {

namespace {

// The header's words by the one splitter detection and the page read them by ("DebitAmount" is
// "debit amount"), so every rule read from them agrees.
std::vector<std::string> rule_words(std::string_view header) { return header_words(header); }

// Whether the header has one of the declared words, or one of the pairs as two words in a row.
bool names_any(std::string_view header, const MoneyWords& names) {
    const auto words = rule_words(header);
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (std::find(names.words.begin(), names.words.end(), words[i]) != names.words.end()) return true;
        // The last word has no successor, so it can match only as a single word.
        if (i + 1 < words.size())
            for (const auto& [a, b] : names.pairs)
                if (words[i] == a && words[i + 1] == b) return true;
    }
    return false;
}


// The template with its one `{name}` replaced by `value`.
std::string fill(std::string_view text, std::string_view name, std::string_view value) {
    // Only the first mark is replaced; a text without the mark comes back unchanged.
    std::string out(text);
    const std::string mark = "{" + std::string(name) + "}";
    if (const auto at = out.find(mark); at != std::string::npos) out.replace(at, mark.size(), value);
    return out;
}

std::string joined(const std::vector<std::string>& parts, std::string_view between) {
    std::string out;
    for (const auto& part : parts) {
        if (!out.empty()) out += between;
        out += part;
    }
    return out;
}

// The words of the kind of money a header names as one kind's amount ("price-amount" gives
// "price"), or none.
std::optional<std::vector<std::string>> component_kind(std::string_view header) {
    auto words = rule_words(header);
    // The kind is what stands before the last word, so a bare "amount" has none.
    // "item-related-fee-amount" gives item, related, fee, while "total-amount" is turned away
    // below because it names a whole.
    if (words.size() < 2 || words.back() != kComponentAmountWord) return std::nullopt;
    words.pop_back();
    for (const auto& w : words)
        if (w == kComponentAmountWord || std::find(std::begin(kWholeAmountWordList), std::end(kWholeAmountWordList), w) !=
                                             std::end(kWholeAmountWordList))
            return std::nullopt;
    return words;
}

}  // namespace

std::vector<std::size_t> amount_component_columns(const std::vector<std::string>& columns) {
    std::vector<std::pair<std::size_t, std::vector<std::string>>> kinds;
    std::set<std::vector<std::string>> types;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (auto kind = component_kind(columns[i])) kinds.emplace_back(i, std::move(*kind));
        auto words = rule_words(columns[i]);
        if (words.size() >= 2 && words.back() == kComponentTypeWord) {
            words.pop_back();
            types.insert(std::move(words));
        }
    }
    // Kinds are compared as whole word lists, so "price-amount" pairs with "price-type" but not
    // with "unit-price-type".
    const auto paired = std::count_if(kinds.begin(), kinds.end(), [&](const auto& k) { return types.contains(k.second); });
    std::vector<std::size_t> found;
    if (static_cast<std::size_t>(paired) < kComponentPairs) return found;
    // Once enough pairs prove the file's structure, unpaired kinds count too: with price and fee
    // each beside their type, "promotion-amount" is returned although it has no type column.
    for (const auto& k : kinds) found.push_back(k.first);
    return found;
}

// Headers are matched by their exact text, and one that is not a component fails the whole set.
// The views collected here point into `columns`, which outlives them.
bool is_amount_components(const std::vector<std::string>& columns, const std::vector<std::string_view>& amount_headers) {
    if (amount_headers.size() < 2) return false;
    std::set<std::string_view> found;
    for (auto i : amount_component_columns(columns)) found.insert(columns[i]);
    return std::all_of(amount_headers.begin(), amount_headers.end(),
                       [&](std::string_view header) { return found.contains(header); });
}

std::string_view role_label(std::string_view role) {
    for (const auto& choice : kRoleChoices)
        if (choice.value == role) return choice.label;
    // Ends after one more call because kRoleChoices holds the ignore role; without that entry this
    // would recurse without end.
    return role_label(kIgnoreRole);
}

std::optional<std::string> mapping_refusal(const std::vector<std::string>& columns,
                                           const std::map<std::string, std::string>& mapping) {
    // Walks the columns, not the mapping, so names come in file order. Two columns with the same
    // header share one mapping entry and both count, which makes their role a repeated one.
    auto columns_of = [&](std::string_view role) {
        std::vector<std::string> names;
        for (const auto& column : columns)
            if (const auto it = mapping.find(column); it != mapping.end() && it->second == role) names.push_back(column);
        return names;
    };
    std::vector<std::string> problems;

    std::vector<std::string> missing;
    for (const auto& required : kRequiredRoles)
        if (columns_of(required.role).empty()) missing.emplace_back(required.phrase);
    if (!missing.empty()) problems.push_back(fill(kMissingRolesText, "needed", joined(missing, " and ")));

    for (const auto& choice : kRoleChoices) {
        // Any number of columns may be ignored.
        if (choice.value == kIgnoreRole) continue;
        const auto names = columns_of(choice.value);
        if (names.size() < 2) continue;
        const bool pair_role = choice.value == kPairRole;
        const std::vector<std::string_view> headers(names.begin(), names.end());
        // The component test needs all the file's columns, since the type columns that prove the
        // structure are not themselves mapped to the amount role.
        if (pair_role && (is_money_pair(headers) || is_amount_components(columns, headers))) continue;
        std::vector<std::string> quoted;
        for (const auto& name : names) quoted.push_back("\"" + name + "\"");
        const auto text = pair_role ? kSeveralAmountColumnsText : kSeveralColumnsText;
        // The role goes in first and the headers last, so a header that happens to contain
        // "{role}" is shown as written and not filled in.
        problems.push_back(fill(fill(text, "role", choice.label), "columns", joined(quoted, ", ")));
    }

    if (problems.empty()) return std::nullopt;
    return joined(problems, " ");
}

bool names_money_out(std::string_view header) { return names_any(header, kMoneyOutWords); }

bool names_money_in(std::string_view header) { return names_any(header, kMoneyInWords); }

MoneyDirection money_direction(std::string_view header) {
    const bool out = names_money_out(header), in = names_money_in(header);
    // Equal means both or neither, and both cases leave the direction to the cells' signs.
    if (out == in) return MoneyDirection::none;
    return out ? MoneyDirection::out : MoneyDirection::in;
}

MoneyDirection lone_money_direction(std::string_view header) {
    const auto direction = money_direction(header);
    // Only an out result is examined again; a header naming money in keeps that direction.
    if (direction != MoneyDirection::out) return direction;
    const auto words = rule_words(header);
    const auto paired_only = [](const std::string& w) {
        return std::find(std::begin(kPairedOutWordList), std::end(kPairedOutWordList), w) != std::end(kPairedOutWordList);
    };
    // Out by another word as well ("Payments Debit"): out.
    std::string others;
    // The blank after each word lets the rest be split into the same words again. "Payments Debit"
    // leaves "debit " and stays out; "Payments" leaves nothing, which names no direction.
    for (const auto& w : words)
        if (!paired_only(w)) others += w + " ";
    return names_money_out(others) ? MoneyDirection::out : MoneyDirection::none;
}

// Either order will do. The plain direction is used, not the lone one, so "Payments" beside
// "Receipts" is a pair, while "Debit/Credit" beside "Credit" is not, as the first names both ways.
bool is_money_pair(const std::vector<std::string_view>& amount_headers) {
    if (amount_headers.size() != 2) return false;
    const auto a = money_direction(amount_headers[0]), b = money_direction(amount_headers[1]);
    return (a == MoneyDirection::out && b == MoneyDirection::in) || (a == MoneyDirection::in && b == MoneyDirection::out);
}

}  // namespace vantrel::import
