#pragma once
// The words an import knows, each declared once with what it means: detection proposes roles by
// them, normalisation reads cells by them, and the page gets them through its generated module.
// A word read one way in one step and another way in the next would propose a column that the
// next step misreads, so every step asks here.
//
// Kept to C++20 library types: the readers' fuzzing build includes it.

#include <array>
#include <optional>
#include <string_view>

namespace vantrel::import {

// What a payment status says of the money. A status of several known words means the first of
// these it holds: "Payment failed, refunded" did not happen, "Partially refunded" went back.
enum class PaymentMeaning {
    // The payment did not happen: no money moved, the row is left out.
    not_made,
    // The money went back: kept with its status.
    refunded,
    // Not yet booked: kept with its status, except on a statement that also marks entries
    // booked (below).
    pending,
    // Still owed: an invoice sent, unpaid, overdue.
    owed,
    // Paid, completed, settled.
    made,
    // Booked on a card or bank statement: money that moved. A statement that tells its booked
    // entries from those not booked yet (authorised, pending) lists the latter again once they
    // are booked, so there the pending kind is left out until then.
    booked,
};

struct PaymentWord {
    std::string_view word;
    PaymentMeaning meaning;
};

// Compared word by word in lower case ("Payment declined" holds "declined"; "unvoided" holds no
// word of the list); a letter beyond ASCII is part of its word ("comptabilisé"). Beside the
// English words, the common statement words of Italian, French, German and Spanish card and bank
// exports for authorised, pending and booked.
inline constexpr std::array<PaymentWord, 55> kPaymentWords{{
    {"failed", PaymentMeaning::not_made},      {"declined", PaymentMeaning::not_made},
    {"void", PaymentMeaning::not_made},        {"voided", PaymentMeaning::not_made},
    {"cancelled", PaymentMeaning::not_made},   {"canceled", PaymentMeaning::not_made},
    {"deleted", PaymentMeaning::not_made},     {"dishonoured", PaymentMeaning::not_made},
    {"dishonored", PaymentMeaning::not_made},  {"rejected", PaymentMeaning::not_made},
    {"pending", PaymentMeaning::pending},      {"awaiting", PaymentMeaning::pending},
    {"authorised", PaymentMeaning::pending},   {"authorized", PaymentMeaning::pending},
    {"processing", PaymentMeaning::pending},   {"draft", PaymentMeaning::pending},
    {"paid", PaymentMeaning::made},            {"completed", PaymentMeaning::made},
    {"complete", PaymentMeaning::made},        {"succeeded", PaymentMeaning::made},
    {"successful", PaymentMeaning::made},      {"settled", PaymentMeaning::made},
    {"approved", PaymentMeaning::made},        {"captured", PaymentMeaning::made},
    {"unpaid", PaymentMeaning::owed},          {"overdue", PaymentMeaning::owed},
    {"outstanding", PaymentMeaning::owed},     {"due", PaymentMeaning::owed},
    {"partial", PaymentMeaning::owed},         {"partially", PaymentMeaning::owed},
    {"refunded", PaymentMeaning::refunded},    {"refund", PaymentMeaning::refunded},
    {"chargeback", PaymentMeaning::refunded},  {"disputed", PaymentMeaning::refunded},
    {"reversed", PaymentMeaning::refunded},    {"reversal", PaymentMeaning::refunded},
    {"autorizzato", PaymentMeaning::pending},  {"autorizzata", PaymentMeaning::pending},
    {"autoris\xC3\xA9", PaymentMeaning::pending}, {"autoris\xC3\xA9" "e", PaymentMeaning::pending},
    {"attente", PaymentMeaning::pending},      {"autorisiert", PaymentMeaning::pending},
    {"vorgemerkt", PaymentMeaning::pending},   {"autorizado", PaymentMeaning::pending},
    {"autorizada", PaymentMeaning::pending},   {"pendiente", PaymentMeaning::pending},
    {"booked", PaymentMeaning::booked},        {"posted", PaymentMeaning::booked},
    {"contabilizzato", PaymentMeaning::booked}, {"contabilizzata", PaymentMeaning::booked},
    {"comptabilis\xC3\xA9", PaymentMeaning::booked}, {"comptabilis\xC3\xA9" "e", PaymentMeaning::booked},
    {"gebucht", PaymentMeaning::booked},       {"contabilizado", PaymentMeaning::booked},
    {"contabilizada", PaymentMeaning::booked},
}};

// Cells that stand for nothing: never a customer, a description or a status.
inline constexpr std::array<std::string_view, 13> kPlaceholders{
    "--", "-", "n/a", "na", "none", "null", "nil", "unknown", "not applicable", "uncategorised", "uncategorized",
    "...", "0"};

// Words a report's summary rows begin with in the date column ("Total:", "Grand Total", "Report
// printed 3/4/2026", "Totale movimenti", "Gesamt"): such a row is no transaction. French and
// Spanish reports write "Total" as English ones do.
inline constexpr std::array<std::string_view, 10> kSummaryWords{
    "total", "totals", "subtotal", "grand", "report", "printed", "totale", "summe", "gesamt", "closing"};

// Currency signs read before or after an amount, longest first so that "A$" is not read as "$".
inline constexpr std::array<std::string_view, 9> kCurrencySigns{
    "AU$", "NZ$", "US$", "CA$", "A$", "C$", "$", "\xC2\xA3", "\xE2\x82\xAC"};
// Currency codes that may stand before or after an amount, set off by a blank ("AUD 12.50").
inline constexpr std::array<std::string_view, 7> kCurrencyCodes{"AUD", "NZD", "USD", "GBP", "EUR", "CAD", "SGD"};

// The cells of a column that says which way each row's money went, and on some rows that none
// did (a balance-impact column of "Credit", "Debit" and "Memo").
enum class BalanceImpact { in, out, none };
struct ImpactWord {
    std::string_view word;
    BalanceImpact impact;
};
inline constexpr std::array<ImpactWord, 5> kImpactWords{{
    {"credit", BalanceImpact::in},
    {"debit", BalanceImpact::out},
    {"memo", BalanceImpact::none},
    {"cr", BalanceImpact::in},
    {"dr", BalanceImpact::out},
}};

// The letters before a document's number that say what it is ("RCT-2041", "INV0041", "PO 88"),
// in lower case: a plain reference column whose cells carry them numbers documents.
inline constexpr std::array<std::string_view, 11> kDocumentPrefixes{
    "inv", "invoice", "rct", "rcpt", "receipt", "bill", "po", "ord", "order", "so", "crn"};

// What a payment status says, by the words of it the list knows; none for a status the list does
// not know (a word that merely holds one, "unvoided", says nothing).
std::optional<PaymentMeaning> payment_meaning(std::string_view status);
// The same, for a status already in lower case.
std::optional<PaymentMeaning> payment_meaning_of_lower(std::string_view status);

// The impact a cell names, trimmed and in any letter case; none for any other text.
std::optional<BalanceImpact> balance_impact(std::string_view cell);

// Whether a cell stands for nothing (one of `kPlaceholders`, trimmed, in any letter case).
bool is_placeholder_cell(std::string_view cell);

// Whether a date cell is a summary row's label ("Total:", "Grand Total", "Report printed ...").
bool is_summary_label(std::string_view cell);

}  // namespace vantrel::import
