#include "import/mapping_rules.hpp"


#include "import/column_roles.hpp"

namespace vantrel::import {

namespace {

// The template with its one `{name}` replaced by `value`.
std::string fill(std::string_view text, std::string_view name, std::string_view value) {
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

}  // namespace

std::string_view role_label(std::string_view role) {
    for (const auto& choice : kRoleChoices)
        if (choice.value == role) return choice.label;
    return role_label(kIgnoreRole);
}

std::optional<std::string> mapping_refusal(const std::vector<std::string>& columns,
                                           const std::map<std::string, std::string>& mapping) {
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
        if (choice.value == kIgnoreRole) continue;
        const auto names = columns_of(choice.value);
        if (names.size() < 2) continue;
        const bool pair_role = choice.value == kPairRole;
        if (pair_role && is_money_pair(std::vector<std::string_view>(names.begin(), names.end()))) continue;
        std::vector<std::string> quoted;
        for (const auto& name : names) quoted.push_back("\"" + name + "\"");
        const auto text = pair_role ? kSeveralAmountColumnsText : kSeveralColumnsText;
        problems.push_back(fill(fill(text, "role", choice.label), "columns", joined(quoted, ", ")));
    }

    if (problems.empty()) return std::nullopt;
    return joined(problems, " ");
}

}  // namespace vantrel::import
