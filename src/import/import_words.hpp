#pragma once
// The words an import knows, each declared once with what it means: detection proposes roles by
// them, normalisation reads cells by them, and the page gets them through its generated module.
// A word read one way in one step and another way in the next would propose a column that the
// next step misreads, so every step asks here.
//
// Kept to C++20 library types: the readers' fuzzing build includes it.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
// exports for authorised, pending and booked. A card payment still waiting for its card or the
// buyer ("requires_payment_method", "requires_action", "Incomplete", "Uncaptured") never completed.
inline constexpr std::array<PaymentWord, 58> kPaymentWords{{
    {"failed", PaymentMeaning::not_made},      {"declined", PaymentMeaning::not_made},
    {"void", PaymentMeaning::not_made},        {"voided", PaymentMeaning::not_made},
    {"cancelled", PaymentMeaning::not_made},   {"canceled", PaymentMeaning::not_made},
    {"deleted", PaymentMeaning::not_made},     {"dishonoured", PaymentMeaning::not_made},
    {"dishonored", PaymentMeaning::not_made},  {"rejected", PaymentMeaning::not_made},
    {"requires", PaymentMeaning::not_made},    {"incomplete", PaymentMeaning::not_made},
    {"uncaptured", PaymentMeaning::not_made},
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

// The word of a status that says a sale's money went back to the buyer ("Refunded",
// "refunded"), and the words that say only part of it did ("Partially refunded",
// "partially_refunded"): a sale refunded in full moved no money, one refunded in part is kept.
inline constexpr std::string_view kRefundedWord = "refunded";
inline constexpr std::array<std::string_view, 3> kPartWords{"partial", "partially", "part"};

// Words of a header that name money a sale gave back ("Refunded Amount", "amount_refunded",
// "Refunds"): beside the amount, the part of each sale that came back.
inline constexpr std::array<std::string_view, 3> kRefundWords{"refunded", "refund", "refunds"};
// Words that, beside a refund word, name something else of the refund than its money: when it
// was made, why, its number, its state, or a charge of its own ("Refund Date", "Refunded at",
// "Refund Reason", "Refund ID", "Refund Fee").
inline constexpr std::array<std::string_view, 22> kRefundDetailWords{
    "date", "dates", "time", "at", "on", "day", "id", "number", "no", "num", "reason", "status", "state",
    "type", "method", "reference", "ref", "count", "qty", "quantity", "fee", "fees"};
// Of those, the words that date a refund: a file that says when each refund was made writes it as
// an event of its own day.
inline constexpr std::array<std::string_view, 6> kRefundDateWords{"date", "dates", "time", "at", "on", "day"};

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
inline constexpr std::array<ImpactWord, 3> kImpactWords{{
    {"credit", BalanceImpact::in},
    {"debit", BalanceImpact::out},
    {"memo", BalanceImpact::none},
}};

// A bank's mark of which way an amount went, written after it ("5.00 DR", "$5 CR") or alone in an
// unnamed column beside it (a card statement's "CR" beside its one repayment). Such a column's
// cells, like a balance-impact column's, may also be the words in full ("Credit", "Debit").
inline constexpr std::array<ImpactWord, 2> kAmountMarks{{
    {"dr", BalanceImpact::out},
    {"cr", BalanceImpact::in},
}};

// The classes of a chart of accounts, as a double-entry journal names each line's account group or
// type: a balance-sheet account's (what the business has, owes or is owed, and its owner's stake)
// or one of income and expenses. A cell names a class by its last word ("Asset", "Current
// Liability", "Operating Expense").
enum class AccountClass { balance_sheet, income_or_expense };
struct AccountClassWord {
    std::string_view word;
    AccountClass account_class;
};
inline constexpr std::array<AccountClassWord, 9> kAccountClassWords{{
    {"asset", AccountClass::balance_sheet},
    {"assets", AccountClass::balance_sheet},
    {"liability", AccountClass::balance_sheet},
    {"liabilities", AccountClass::balance_sheet},
    {"equity", AccountClass::balance_sheet},
    {"income", AccountClass::income_or_expense},
    {"revenue", AccountClass::income_or_expense},
    {"expense", AccountClass::income_or_expense},
    {"expenses", AccountClass::income_or_expense},
}};
// Words of a header that names the account each line is booked to ("Account Group", "Account
// Type"): only such a column's classes say the file is a journal. A category column may well hold
// "Income" and "Asset" in a book of single entries.
inline constexpr std::array<std::string_view, 2> kAccountWords{"account", "accounts"};

// The letters before a document's number that say what it is ("RCT-2041", "INV0041", "PO 88"),
// in lower case: a plain reference column whose cells carry them numbers documents.
inline constexpr std::array<std::string_view, 11> kDocumentPrefixes{
    "inv", "invoice", "rct", "rcpt", "receipt", "bill", "po", "ord", "order", "so", "crn"};

// The words headers are made of, as the header rules read them: every word a rule of detection,
// normalisation or the mapping names. A header written as one word ("lineitem", "TOTALAMOUNT",
// "debitamount") is read as the two of these it is made of. In byte order, for a binary search.
inline constexpr std::array<std::string_view, 341> kHeaderWords{{
    "account", "acst", "address", "adjustment", "aedt", "aest", "age", "agent", "amount", "and", "arrival",
    "at", "aud", "ausgehend", "available", "awst", "balance", "bank", "barcode", "bill", "billing", "birth",
    "booked", "booking", "branch", "brand", "bsb", "buyer", "buyers", "by", "cad", "campaign", "canceled",
    "cancelled", "card", "carrier", "categories", "category", "channel", "charge", "charges", "city", "class",
    "classification", "client", "clients", "closed", "code", "collected", "comment", "comments", "commission",
    "company", "completed", "completion", "contact", "cost", "count", "country", "coupon", "cr", "created",
    "creation", "credit", "credits", "currency", "customer", "customers", "date", "dated", "dates", "datetime",
    "day", "debit", "debits", "deleted", "delivered", "delivery", "department", "deposit", "deposits", "desc",
    "description", "descriptions", "detail", "details", "device", "digits", "disbursements", "discount",
    "discounts", "dispatch", "dispatched", "division", "doc", "document", "dr", "due", "each", "effective",
    "eingehend", "email", "emails", "employee", "end", "entry", "estimated", "eur", "event", "exchange",
    "expiration", "expire", "expires", "expiry", "fax", "fee", "feedback", "fees", "field", "file", "financial",
    "first", "flag", "for", "freight", "fulfilled", "fulfillment", "gbp", "gl", "gmt", "gratuity", "gross",
    "group", "gst", "guest", "guid", "handle", "handling", "hash", "hours", "hrs", "id", "identifier", "ids",
    "image", "in", "income", "incoming", "insurance", "invoice", "invoiced", "ip", "is", "issue", "issued",
    "item", "items", "job", "jobs", "key", "kg", "kind", "km", "last", "latitude", "ledger", "level", "line",
    "lineitem", "link", "list", "local", "location", "login", "longitude", "mail", "marketing", "marketplace",
    "maximum", "memo", "merchant", "method", "middle", "minimum", "minutes", "mobile", "model", "modified",
    "modifier", "money", "name", "narration", "narrative", "nbr", "net", "nickname", "no", "note", "notes",
    "num", "number", "nzd", "of", "on", "option", "order", "out", "outgoing", "outlet", "outstanding", "owing",
    "paid", "particulars", "patient", "payee", "payer", "payment", "payments", "payout", "pct", "percent",
    "percentage", "period", "phone", "photo", "plan", "point", "points", "postage", "postcode", "posted",
    "posting", "price", "product", "products", "program", "project", "province", "purchase", "purchaser", "qty",
    "quantities", "quantity", "rate", "receipt", "receipts", "received", "recipient", "ref", "reference",
    "refund", "refunded", "refunds", "region", "register", "remaining", "rep", "requires", "revenue", "round",
    "rounding", "sale", "sales", "salesperson", "score", "seller", "serial", "service", "services", "sheet",
    "ship", "shipped", "shipping", "shop", "site", "sku", "sold", "source", "spent", "staff", "start",
    "started", "state", "status", "store", "street", "sub", "subject", "subtotal", "suburb", "suffix", "sum",
    "supplier", "surcharge", "tag", "tags", "task", "tax", "taxes", "team", "terminal", "time", "timestamp",
    "timezone", "tip", "tips", "title", "to", "token", "total", "town", "tracking", "trans", "transaction",
    "txn", "type", "unit", "units", "update", "updated", "url", "usd", "user", "username", "utc", "uuid",
    "value", "variant", "vat", "vendor", "version", "website", "weight", "when", "withdrawal", "withdrawals",
    "work", "year", "zip", "zipcode", "zone",
}};

// How long a word written in one case must be before it is read as two of `kHeaderWords`, and
// how short each of the two may be: "Dr" and "Cr" stay whole, "debitamount" is "debit amount".
inline constexpr std::size_t kJoinedWordLength = 6;
inline constexpr std::size_t kJoinedPartLength = 2;

// The words of a header, lower-cased: split at everything that is no ASCII letter or digit (a
// character beyond ASCII counts as a letter), at camelCase ("DebitAmount", "MoneyOut"), where a
// run of capitals ends before a capitalised word ("IDNumber" is "id number"), and between letters
// and digits ("Tax1Amount"); a word of `kJoinedWordLength` letters or more written in one case that is
// no word of the list, but two of them joined, is read as those two. Detection, normalisation,
// the mapping rules and the page's mapping check read every header by this one splitter.
std::vector<std::string> header_words(std::string_view header);

// Whether a word, in lower case, is one of `kHeaderWords`.
bool is_header_word(std::string_view word);

// What a payment status says, by the words of it the list knows; none for a status the list does
// not know (a word that merely holds one, "unvoided", says nothing).
std::optional<PaymentMeaning> payment_meaning(std::string_view status);
// The same, for a status already in lower case.
std::optional<PaymentMeaning> payment_meaning_of_lower(std::string_view status);

// Whether a payment status says the sale's money went back in full: it holds `kRefundedWord` and
// no word of `kPartWords` ("Refunded", "REFUNDED"; not "Partially refunded").
bool refunded_in_full(std::string_view status);

// Whether a cell is a document's number by its own letters: a receipt's, invoice's, bill's or
// order's prefix of `kDocumentPrefixes` before its digits ("RCT-2041", "INV0041", "PO 88").
bool document_prefixed(std::string_view cell);

// The impact a cell names (a word of `kImpactWords` or `kAmountMarks`), trimmed and in any letter
// case; none for any other text.
std::optional<BalanceImpact> balance_impact(std::string_view cell);
// The same, for a cell already trimmed and in lower case.
std::optional<BalanceImpact> balance_impact_of_lower(std::string_view cell);

// The way a mark of `kAmountMarks` says, for the two letters after an amount in any letter case;
// none for other letters.
std::optional<BalanceImpact> amount_mark(std::string_view letters);

// The class of accounts a cell names, trimmed and in any letter case; none for any other text
// (an account's own name, "Cash and Bank", "Accounts Receivable").
std::optional<AccountClass> account_class(std::string_view cell);

// Whether a cell stands for nothing (one of `kPlaceholders`, trimmed, in any letter case).
bool is_placeholder_cell(std::string_view cell);

// How many words a sentence has at least, and what ends one or stands inside it: a note written in a
// name column ("To get contact details, please visit ...") is no one's name.
inline constexpr std::size_t kSentenceWords = 5;
inline constexpr std::array<std::string_view, 5> kSentenceEnds{".", "\xE2\x80\xA6", "!", "?", ":"};
inline constexpr std::array<std::string_view, 5> kSentenceMarks{",", ";", ": ", "www.", "://"};

// Whether a cell reads as a sentence, not a name: at least `kSentenceWords` words, most of them
// beginning in lower case, with a mark of `kSentenceMarks` in it or an end of `kSentenceEnds`. A name
// capitalises its words ("House of the Rising Sun Cafe"), or carries no sentence's marks ("the
// little coffee shop co").
bool is_sentence_cell(std::string_view cell);

// Whether a date cell is a summary row's label ("Total:", "Grand Total", "Report printed ...").
bool is_summary_label(std::string_view cell);

}  // namespace vantrel::import
