#pragma once
// The rules of a column mapping, declared once: the roles and their labels, the words that name a
// bank's money-out and money-in columns, the names of numbered columns, and what a mapping must
// have before it is used. Normalisation refuses by them, detection reads the money words, and the
// page gets the same declarations through its generated module (the command manifest), so the page
// and the command refuse the same mappings with the same words.
//
// Kept to C++20 library types: the readers' fuzzing build includes it.

#include <array>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel::import {

struct RoleChoice {
    std::string_view value;
    std::string_view label;
};

// The roles in the order the mapping step offers them; "ignore" reads no column. Any other text is
// no role and has no effect.
inline constexpr std::array<RoleChoice, 7> kRoleChoices{{
    {"date", "Date"},
    {"customer", "Customer"},
    {"service", "Service / Job"},
    {"amount", "Amount"},
    {"category", "Category"},
    {"payment_status", "Payment Status"},
    {"ignore", "Ignore"},
}};

inline constexpr std::string_view kIgnoreRole = "ignore";

// A row is imported only with its date and its amount, so both roles must be on a column; each is
// named in the refusal by its phrase.
struct RequiredRole {
    std::string_view role;
    std::string_view phrase;
};
inline constexpr std::array<RequiredRole, 2> kRequiredRoles{{
    {"date", "a Date column"},
    {"amount", "an Amount column"},
}};

// The one role a bank's money-out and money-in pair of columns may share.
inline constexpr std::string_view kPairRole = "amount";

// Words of a header (runs of ASCII letters and digits, any non-ASCII character counting as a
// letter, compared in lower case) that name one way money moves: one word alone, or two in a row.
struct MoneyWords {
    std::span<const std::string_view> words;
    std::span<const std::pair<std::string_view, std::string_view>> pairs;
};
// Banks write "Debit" and "Credit" or "Withdrawals" and "Deposits"; a cash book kept by hand
// "Payments" and "Receipts", "Dr" and "Cr", or "Spent" and "Received".
// A German statement writes "ausgehend" (outgoing) and "eingehend" (incoming) after its amounts.
inline constexpr std::string_view kMoneyOutWordList[] = {"debit", "debits", "withdrawal", "withdrawals",
                                                         "payments", "spent", "dr", "disbursements",
                                                         "outgoing", "ausgehend"};
inline constexpr std::pair<std::string_view, std::string_view> kMoneyOutPairList[] = {{"money", "out"},
                                                                                      {"paid", "out"}};
inline constexpr std::string_view kMoneyInWordList[] = {"credit", "credits", "deposit", "deposits",
                                                        "receipts", "received", "cr", "incoming", "eingehend"};
inline constexpr std::pair<std::string_view, std::string_view> kMoneyInPairList[] = {{"money", "in"},
                                                                                     {"paid", "in"}};
inline constexpr MoneyWords kMoneyOutWords{kMoneyOutWordList, kMoneyOutPairList};
// Of the money-out words, those that name money going out only beside a column of money coming in:
// a cash book's "Payments" beside its "Receipts". A list of payments received heads its one amount
// column "Payments" too, so alone such a column's figures stand as the file writes them.
inline constexpr std::string_view kPairedOutWordList[] = {"payments"};
inline constexpr MoneyWords kMoneyInWords{kMoneyInWordList, kMoneyInPairList};

// A settlement report writes each line's money in the column of its kind ("price-amount",
// "item-related-fee-amount", "promotion-amount"), most of them beside a column naming the kind's
// type ("price-type" holding "Principal", "item-related-fee-type" holding "Commission"); a line
// fills one of them, or a fee and the tax on it. Such columns may all be Amount together: a row's
// amount is the sum of those it fills. A column is one of them when its header's last word is
// `kComponentAmountWord` after at least one word naming its kind, and no word names the whole
// (the payout on the report's first line); the file is built of them when at least
// `kComponentPairs` of them stand beside their kind's type column (the kind's words, then
// `kComponentTypeWord`).
inline constexpr std::string_view kComponentAmountWord = "amount";
inline constexpr std::string_view kComponentTypeWord = "type";
inline constexpr std::string_view kWholeAmountWordList[] = {"total", "subtotal", "gross", "net", "balance"};
inline constexpr std::size_t kComponentPairs = 2;

// A file without a header row gets its columns numbered: "Column 1" to "Column N".
inline constexpr std::string_view kNumberedColumnPrefix = "Column ";

// The refusal's texts. "{needed}" is the phrases of the missing roles joined by " and ";
// "{role}" a role's label and "{columns}" its columns, each in double quotes, joined by ", ".
// Everything that must change is said at once: what is missing first, then each role on several
// columns in the order of `kRoleChoices`, joined by a blank.
inline constexpr std::string_view kMissingRolesText = "Please map {needed} before confirming.";
inline constexpr std::string_view kSeveralColumnsText =
    "{role} is mapped to several columns ({columns}). Map it to one of them and set the others to Ignore.";
inline constexpr std::string_view kSeveralAmountColumnsText =
    "{role} is mapped to several columns ({columns}). Only a bank's money out and money in columns (such as Debit "
    "and Credit) may both be Amount: map the column that holds the amounts, or that pair, and set the others to "
    "Ignore.";

// The label of a role; "Ignore" for a text that is no role.
std::string_view role_label(std::string_view role);

// Why a mapping of these columns cannot be used, or none. Entries for names that are not columns
// count for nothing.
std::optional<std::string> mapping_refusal(const std::vector<std::string>& columns,
                                           const std::map<std::string, std::string>& mapping);

// Whether a header names money going out of the account ("Debit", "Withdrawals", "Payments", "Dr",
// "Money out", "Paid out") or coming in ("Credit", "Deposits", "Receipts", "Cr", "Money in",
// "Paid in"): banks and cash books that write their amounts in two columns head them so.
bool names_money_out(std::string_view header);
bool names_money_in(std::string_view header);

// The one way money moves in a column whose header names only that way; a header naming both
// ("Debit/Credit", "Deposits / Withdrawals") or neither names no way: such a column is signed.
enum class MoneyDirection { none, out, in };
MoneyDirection money_direction(std::string_view header);

// The way the money of a column that is the only amount goes whatever its cells' signs: out for a
// header naming only money going out ("Debit Amount", "Money out", "Withdrawals"), unless only by a
// word of `kPairedOutWordList` ("Payments"); none otherwise.
MoneyDirection lone_money_direction(std::string_view header);

// The columns of a file built of kinds of money and their types, in column order: every column
// headed as one kind's amount, where at least `kComponentPairs` of them stand beside their type;
// none otherwise.
std::vector<std::size_t> amount_component_columns(const std::vector<std::string>& columns);

// Whether amount columns are such a file's kinds of money: more than one, each of them one of its
// `amount_component_columns`.
bool is_amount_components(const std::vector<std::string>& columns, const std::vector<std::string_view>& amount_headers);

// Whether amount columns are a bank's pair: one naming money out only, another money in only. The
// out column's money goes out whatever the sign of its cells.
bool is_money_pair(const std::vector<std::string_view>& amount_headers);

}  // namespace vantrel::import
