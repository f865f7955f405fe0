#include "import/column_roles.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "import/cell_values.hpp"
#include "import/import_words.hpp"
#include "import/mapping_rules.hpp"
#include "import/text_rules.hpp"

namespace vantrel::import {

namespace {

using Words = std::initializer_list<std::string_view>;

bool is_one_of(std::string_view word, Words words) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

bool any_word(const std::vector<std::string>& words, Words wanted) {
    return std::any_of(words.begin(), words.end(), [&](const std::string& w) { return is_one_of(w, wanted); });
}

void strip_leading_run(std::string_view& text, std::string_view sign) {
    while (text.starts_with(sign)) text.remove_prefix(sign.size());
}

// ----- The words headers are made of -------------------------------------------------------

const Words kDateWords = {"date", "dates", "time", "datetime", "timestamp", "day", "when", "period",
                              "created", "issued", "updated", "modified", "due", "posted", "dated"};
// A date of the transaction itself, over one of its bookkeeping.
const Words kMainDateWords = {"transaction", "txn", "trans", "invoice", "order", "document", "doc",
                                  "payment", "posting", "posted", "value", "sale", "sales", "sold", "purchase",
                                  "receipt", "entry", "issue", "issued", "effective", "charge", "job",
                                  "creation", "completed", "completion"};
const Words kSideDateWords = {"last", "updated", "update", "modified", "due", "ship", "shipped", "shipping",
                                  "delivery", "delivered", "dispatch", "dispatched", "expiry", "expiration",
                                  "expires", "expire", "birth", "available", "arrival", "fulfilled", "fulfillment",
                                  "cancelled", "canceled", "closed", "refunded", "refund", "start", "end",
                                  "estimated", "minimum", "maximum", "payout", "feedback", "deleted",
                                  "started", "booking", "booked"};

// Money named as the whole of a sale, best first.
const Words kWholeMoneyWords = {"total", "amount", "gross", "paid", "value", "net"};
const Words kOtherMoneyWords = {"sales", "revenue", "income", "collected", "charge", "charges", "payment",
                                    "sum", "cost", "received", "sold", "price", "debit", "credit", "debits",
                                    "credits", "deposit", "deposits", "withdrawal", "withdrawals", "fee", "fees",
                                    "tax", "taxes", "gst", "vat", "tip", "tips", "gratuity", "shipping", "postage",
                                    "freight", "handling", "discount", "discounts", "coupon", "surcharge",
                                    "balance", "subtotal", "rate", "refund", "refunds", "refunded", "commission",
                                    "insurance", "outstanding", "owing", "spent", "money", "payments", "receipts",
                                    "disbursements", "dr", "cr"};
// Money that is a part of a sale, or what is still owed on it.
const Words kPartMoneyWords = {"shipping", "postage", "freight", "handling", "delivery", "discount",
                                   "discounts", "coupon", "tax", "taxes", "gst", "vat", "fee", "fees", "tip",
                                   "tips", "gratuity", "surcharge", "balance", "subtotal", "sub", "refund",
                                   "refunded", "commission", "insurance", "outstanding", "owing", "due",
                                   "remaining", "rounding", "round", "adjustment", "deposit", "refunds"};
// The price of one item: a part, unless the header says it is the total.
const Words kItemMoneyWords = {"price", "rate", "unit", "item", "each", "line", "cost"};
// Numbers that are no money.
const Words kCountWords = {"qty", "quantity", "quantities", "count", "units", "hours", "hrs", "minutes",
                               "percent", "percentage", "pct", "weight", "year", "age", "number", "no", "num",
                               "nbr", "id", "code", "postcode", "zip", "zipcode", "phone", "mobile", "bsb",
                               "serial", "sku", "digits", "suffix", "items", "points", "score", "exchange",
                               "latitude", "longitude", "km", "kg"};

const Words kStrongCustomerWords = {"customer", "customers", "client", "clients", "buyer", "buyers",
                                        "purchaser"};
// Whose name a "name" column holds when the word before says nothing of a customer.
const Words kBillingWords = {"billing", "bill", "payer", "sold", "invoiced", "guest", "patient"};
// Names of things and people that are no customer.
const Words kNotPersonWords = {"device", "location", "file", "price", "point", "variant", "option", "modifier",
                                   "bank", "staff", "employee", "team", "register", "terminal", "outlet", "store",
                                   "shop", "salesperson", "tracking", "tax", "reference", "branch", "site",
                                   "event", "list", "sheet", "field", "vendor", "supplier", "user", "username",
                                   "product", "item", "lineitem", "service", "job", "project", "task", "campaign",
                                   "discount", "coupon", "shipping", "carrier", "card", "payment", "method",
                                   "plan", "program", "channel", "source", "brand", "model", "first", "middle",
                                   "seller", "merchant", "category", "ledger", "gl", "rep", "agent", "recipient",
                                   "marketplace"};
const Words kDescriptionWords = {"description", "descriptions", "desc", "narration", "narrative", "details",
                                     "detail", "particulars", "memo", "service", "services", "job", "jobs",
                                     "project", "product", "products", "item", "items", "task", "work",
                                     "title", "lineitem"};
// Words of a description that may also be a code or a party: proposed after the plain ones.
const Words kWeakDescriptionWords = {"reference", "ref", "payee", "merchant", "title", "subject"};
const Words kCategoryWords = {"category", "categories", "type", "class", "group", "department", "division",
                                  "kind", "classification"};
const Words kStatusWords = {"status", "state"};
// A head that names something no role takes: whatever the words before it say, the column is
// none of theirs ("Customer ID", "Customer Email", "Order Number", "Item Note").
const Words kStopWords = {"id", "ids", "number", "no", "num", "nbr", "code", "sku", "barcode", "uuid",
                              "guid", "email", "emails", "mail", "phone", "mobile", "fax", "address", "street",
                              "city", "suburb", "town", "province", "postcode", "zip", "zipcode", "country",
                              "currency", "username", "login", "note", "notes", "comment", "comments", "url",
                              "link", "website", "qty", "quantity", "count", "units", "hours", "hrs", "percent",
                              "percentage", "weight", "tags", "tag", "method", "channel", "source", "ip",
                              "bsb", "suffix", "digits", "identifier", "token", "key", "hash", "version",
                              "marketing", "zone", "timezone", "nickname", "handle", "image", "photo",
                              "region", "latitude", "longitude", "rate", "level", "flag", "score"};
// Headers of text that is no description: an address, a contact detail, a code.
const Words kNotDescriptionWords = {"email", "mail", "phone", "mobile", "fax", "address", "street", "city",
                                        "suburb", "town", "state", "province", "postcode", "zip", "zipcode",
                                        "country", "currency", "code", "id", "number", "no", "sku", "barcode",
                                        "url", "link", "website", "card", "bsb", "tracking", "method",
                                        "channel", "source", "username", "ip", "timezone", "zone", "region",
                                        "name", "company", "contact", "account", "customer", "client", "buyer",
                                        "status", "tags", "tag", "device", "location", "staff", "employee",
                                        "coupon", "discount", "promo", "promotion", "voucher"};

// Trailing words that qualify the head: a unit or currency ("Amount AUD"), a time zone
// ("Created UTC"), a position ("Address 2").
const Words kQualifierWords = {"aud", "usd", "nzd", "gbp", "eur", "cad", "utc", "gmt", "local", "aest",
                                   "aedt", "awst", "acst"};
// Words after which the rest of the header only qualifies what came before ("Total inc GST").
const Words kCutWords = {"inc", "incl", "including", "ex", "exc", "excl", "excluding"};

bool ascii_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }

// The one splitter every header rule reads by.
std::vector<std::string> split_words(std::string_view text) { return header_words(text); }

// Text outside parentheses and brackets.
std::string outside_brackets(std::string_view header) {
    std::string out;
    int depth = 0;
    for (char c : header) {
        if (c == '(' || c == '[') ++depth;
        else if ((c == ')' || c == ']') && depth > 0) --depth;
        else if (depth == 0) out.push_back(c);
    }
    return out;
}

// A header read as words: the head is the last word that names something, the others modify it.
struct HeaderReading {
    std::vector<std::string> words;  // every word, parenthesised ones included
    std::vector<std::string> named;  // the words up to and including the head
    std::string head;
    bool time_of = false;  // ended in "at" or "on": "Created at", "Paid on"
    std::vector<std::string> modifiers() const {
        return named.empty() ? std::vector<std::string>{} : std::vector<std::string>(named.begin(), named.end() - 1);
    }
    bool has(Words wanted) const { return any_word(named, wanted); }
};

HeaderReading read_header(std::string_view header) {
    HeaderReading h;
    h.words = split_words(header);
    h.named = split_words(outside_brackets(header));
    if (h.named.empty()) h.named = h.words;
    // "Invoice #", "Order #": a number.
    if (header.find('#') != header.npos) {
        h.words.emplace_back("number");
        h.named.emplace_back("number");
    }
    for (std::size_t i = 1; i < h.named.size(); ++i) {
        if (is_one_of(h.named[i], kCutWords)) {
            h.named.resize(i);
            break;
        }
    }
    while (h.named.size() > 1) {
        const std::string& last = h.named.back();
        const bool digits = std::all_of(last.begin(), last.end(), ascii_digit);
        if (last == "at" || last == "on") h.time_of = true;
        else if (!digits && !is_one_of(last, kQualifierWords)) break;
        h.named.pop_back();
    }
    if (!h.named.empty()) h.head = h.named.back();
    return h;
}

// ----- What the values say -----------------------------------------------------------------

// A status normalisation reads: the import's own vocabulary decides, so a column proposed as the
// payment status is one normalisation reads as such.
bool has_payment_word(std::string_view lower) { return payment_meaning_of_lower(lower).has_value(); }

bool is_flag(std::string_view lower) { return is_one_of(lower, {"true", "false", "yes", "no", "y", "n"}); }

bool is_placeholder(std::string_view lower) { return is_placeholder_cell(lower); }

bool is_email(std::string_view t) {
    const auto at = t.find('@');
    return at != t.npos && at > 0 && t.find('.', at) != t.npos && t.find(' ') == t.npos;
}

// A long run of capitals without a blank, with a digit in it or too long for a word: a
// reference, a code ("TXN8F3K2QM9", "ABCDEFGHJKLMNPQR"), where "WOOLWORTHS" is a name.
bool is_code(std::string_view t) {
    if (t.size() < 8 || t.find(' ') != t.npos) return false;
    const bool digit = std::any_of(t.begin(), t.end(), ascii_digit);
    return (digit || t.size() >= 16) && std::all_of(t.begin(), t.end(), [](char c) {
        return ascii_upper(c) || ascii_digit(c) || c == '-' || c == '_' || c == '/';
    });
}

// Letters in the text, a character beyond ASCII counting as one.
std::size_t letters(std::string_view t) {
    return static_cast<std::size_t>(std::count_if(t.begin(), t.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (u & 0xC0) == 0xC0;
    }));
}

// Text holding a year (19xx or 20xx as four digits of their own) beside words: a date in words
// normalisation does not read ("24 lug 2024. 02:59:45").
bool names_a_year(std::string_view t) {
    if (t.size() > 40 || letters(t) == 0) return false;
    for (std::size_t i = 0; i + 4 <= t.size(); ++i) {
        const bool start = i == 0 || !ascii_digit(t[i - 1]);
        const bool end = i + 4 == t.size() || !ascii_digit(t[i + 4]);
        if (start && end && std::all_of(t.begin() + static_cast<std::ptrdiff_t>(i),
                                        t.begin() + static_cast<std::ptrdiff_t>(i + 4), ascii_digit) &&
            (t.substr(i, 2) == "19" || t.substr(i, 2) == "20"))
            return true;
    }
    return false;
}

// A document's word and its number, nothing more ("Order 4101", "INV-0041", "Invoice 396BEA86"):
// a reference to the document, which says nothing of what it was for.
bool names_one_document(std::string_view t) {
    if (!document_prefixed(t)) return false;
    std::size_t tokens = 0;
    for (std::size_t at = 0; at < t.size();) {
        const auto start = t.find_first_not_of(' ', at);
        if (start == t.npos) break;
        ++tokens;
        at = t.find(' ', start);
    }
    return tokens <= 2;
}

}  // namespace

void ColumnEvidence::observe(std::string_view cell) {
    ++rows;
    const std::string_view t = trim_unicode(cell);
    // A date cell is a date, whatever number its text is; its number still counts as one, for a
    // header that names money over cells the sheet formats as dates.
    const bool text_date = !t.empty() && is_date_like(t);
    const bool date = text_date || (!t.empty() && date_cells && serial_day_date(t));
    std::optional<double> amount;
    if (!text_date && !t.empty()) amount = parse_amount(t);
    if (figure_rows.size() < kFigureRows) {
        figure_rows.push_back(amount.value_or(0.0) != 0.0);
        filled_rows.push_back(!t.empty());
        cents.push_back(t.empty() ? 0 : amount ? std::llround(*amount * 100.0) : kNoFigure);
    }
    if (t.empty()) return;
    ++filled;
    const std::string lower = lower_case(t.substr(0, 256));
    if (date) ++dates;
    if (amount) {
        ++amounts;
        if (*amount == 0) ++zeros;
    }
    const bool email = is_email(t);
    if (email) ++emails;
    const bool id = !email && (is_id_shaped(t) || is_code(t));
    if (id) ++ids;
    if (is_flag(lower)) ++flags;
    if (has_payment_word(lower)) ++payment_words;
    if (is_placeholder(lower)) ++placeholders;
    if (balance_impact_of_lower(lower)) ++direction_marks;
    // Only short cells holding a digit can be either; most text is neither, and costs a scan only.
    // A report's summary label in a date column ("Total:", "Grand Total") counts with the dates:
    // the column is still the date, its summary rows left out.
    if (!date && !amount && t.size() <= 40) {
        if (t.find_first_of("0123456789") != t.npos) {
            if (t.find(',') != t.npos && is_decimal_comma(t)) ++decimal_commas;
            else if (is_yearless_date(t) || names_a_year(t)) ++unread_dates;
        } else if (is_summary_label(t)) {
            ++unread_dates;
        }
    }
    if (!date && !amount && !id && !email) {
        ++text;
        if (letters(t) >= 4 && !names_one_document(t)) ++words;
    }
    if (values.size() < kDistinctCap) values.insert(lower.substr(0, 128));
    else if (!values.contains(lower.substr(0, 128))) more_values = true;
}

double ColumnEvidence::share(std::size_t n) const {
    return filled == 0 ? 0.0 : static_cast<double>(n) / static_cast<double>(filled);
}

ColumnEvidence evidence_of(const std::vector<std::string>& samples) {
    ColumnEvidence e;
    for (const auto& s : samples) e.observe(s);
    return e;
}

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
        return has_payment_word(lower_case(s));
    }));
}

namespace {

// ----- Roles a header names, strongest first ------------------------------------------------

struct Candidate {
    std::string_view role;
    double confidence;
};

bool money_word(std::string_view w) {
    return is_one_of(w, kWholeMoneyWords) || is_one_of(w, kOtherMoneyWords) || is_one_of(w, kPartMoneyWords);
}

// "Total Due", "Amount Due", "Balance Due": what is owed, not when.
bool names_owed(const HeaderReading& h) {
    const auto mods = h.modifiers();
    return h.head == "due" && std::any_of(mods.begin(), mods.end(), [](const std::string& w) { return money_word(w); });
}

// Whether the header names money: its head is a money word ("Total", "Fees", "Receipts") and no
// word names a date ("Date Paid" is when), or it names what is owed. Such a column is never a
// date column, whatever its cells hold.
bool names_money(const HeaderReading& h) {
    if (h.head == "due") return names_owed(h);
    return money_word(h.head) && !any_word(h.named, kDateWords);
}

// The roles the head word names, then those its modifiers name (weaker), in the order tried.
std::vector<Candidate> header_candidates(const HeaderReading& h) {
    std::vector<Candidate> out;
    if (h.head.empty()) return out;
    const auto mods = h.modifiers();
    auto mod_has = [&](Words w) { return any_word(mods, w); };
    auto add = [&](std::string_view role, double confidence) { out.push_back({role, confidence}); };

    // The head.
    const std::string& w = h.head;
    if (h.time_of) add("date", 0.9);
    if (is_one_of(w, kStopWords)) return out;
    if (is_one_of(w, kDateWords) && !names_owed(h)) add("date", 0.9);
    if (is_one_of(w, kStrongCustomerWords)) add("customer", 0.85);
    if (is_one_of(w, {"guest", "patient", "payer"})) add("customer", 0.8);
    if (w == "name" || w == "description" || w == "desc" || w == "title") {
        if (mod_has(kStrongCustomerWords)) add("customer", 0.85);
        else if (mod_has({"category", "categories"})) add("category", 0.85);
        else if (mod_has({"item", "lineitem", "product", "service", "job", "project", "task", "listing"}))
            add("service", 0.8);
        else if (w == "name" && mod_has({"merchant"})) add("service", 0.6);
        else if (w == "name" && !mod_has(kNotPersonWords)) add("customer", mod_has(kBillingWords) ? 0.8 : 0.6);
        else if (w != "name") add("service", w == "title" ? 0.6 : 0.8);
    } else if (is_one_of(w, {"contact", "company"})) {
        add("customer", 0.6);
    } else if (w == "account") {
        if (!mod_has({"bank", "gl", "ledger", "chart", "expense", "income", "revenue", "sales"})) add("customer", 0.6);
    }
    if (money_word(w)) add("amount", 0.9);
    // A tax code, a card brand or the kind of a payment event says nothing of what was sold.
    if (is_one_of(w, kCategoryWords) && !mod_has({"tax", "gst", "vat", "card", "event", "payment", "account"}))
        add("category", 0.85);
    if (is_one_of(w, kStatusWords) || w == "paid") add("payment_status", 0.85);
    // The details of a coupon or a discount say what was taken off the price, not what was sold.
    if (is_one_of(w, kDescriptionWords) && w != "title" && !mod_has({"coupon", "discount", "promo", "promotion", "voucher"}))
        add("service", 0.8);
    if (is_one_of(w, kWeakDescriptionWords) && !mod_has(kStrongCustomerWords)) add("service", 0.6);
    // The modifiers, nearest to the head first, only where the head names no role of its own.
    if (!out.empty()) return out;
    for (auto it = mods.rbegin(); it != mods.rend(); ++it) {
        if (is_one_of(*it, kDateWords)) add("date", 0.8);
        if (is_one_of(*it, kWholeMoneyWords) || is_one_of(*it, kPartMoneyWords)) add("amount", 0.8);
        if (is_one_of(*it, kCategoryWords)) add("category", 0.6);
        if (is_one_of(*it, kStatusWords)) add("payment_status", 0.6);
    }
    return out;
}

}  // namespace

bool names_count(std::string_view header) {
    const HeaderReading h = read_header(header);
    return any_word(h.words, kCountWords) && !names_money(h);
}

namespace {

// Whether the values allow the role. A column without values allows what its header names.
bool values_allow(std::string_view role, const ColumnEvidence& e) {
    if (e.filled == 0) return e.rows == 0 && role != "customer" && role != "service" && role != "amount";
    // Cells that stand for nothing name no one, describe nothing and say no status.
    if (e.only_placeholders() && role != "date" && role != "amount") return false;
    // Nor do the marks of which way each row's money went: they are read as that, unmapped.
    if (e.only_direction_marks() && role != "date" && role != "amount") return false;
    const double flags = e.share(e.flags);
    // A header naming the role over dates without a year or amounts with a decimal comma is still
    // that column: normalisation then says what the file lacks, not that the role is unmapped.
    if (role == "date") return e.share(e.dates) > 0.5 || e.share(e.dates + e.unread_dates) > 0.5;
    if (role == "amount") return e.share(e.amounts + e.decimal_commas) > 0.5 && flags <= 0.5;
    if (role == "customer")
        return flags <= 0.5 && e.share(e.ids) <= 0.5 && e.share(e.emails) <= 0.5 && e.share(e.dates) <= 0.5 &&
               e.share(e.amounts) <= 0.5;
    if (role == "service") return flags <= 0.5 && e.share(e.text) > 0.5;
    if (role == "payment_status") return e.share(e.payment_words) > 0.5;
    if (role == "category") {
        if (e.only_placeholders() || e.one_value() || flags > 0.5 || e.share(e.dates) > 0.5) return false;
        // Values that repeat: a category is one of a few.
        // Values that repeat: a category is one of a few, and one value on every row sorts nothing.
        return e.filled < 4 || (e.distinct() >= 2 && e.distinct() < e.filled &&
                                e.distinct() <= std::max<std::size_t>(3, e.filled / 3));
    }
    return true;
}

}  // namespace

RoleGuess detect_column_role(std::string_view header, const std::vector<std::string>& samples) {
    return detect_column_role(header, evidence_of(samples));
}

RoleGuess detect_column_role(std::string_view header, const ColumnEvidence& e) {
    const HeaderReading h = read_header(header);
    for (const auto& c : header_candidates(h))
        if (values_allow(c.role, e)) return {std::string(c.role), c.confidence};
    // The values' shape, where the header names nothing they fit.
    if (e.filled > 0) {
        if (e.share(e.dates) > 0.7 && !names_money(h)) return {"date", 0.8};
        const bool counts = any_word(h.words, kCountWords);
        if (!counts && e.share(e.amounts) > 0.8 && e.zeros < e.filled) return {"amount", 0.6};
        if (e.share(e.payment_words) > 0.5) return {"payment_status", 0.8};
    }
    return {"ignore", 0.3};
}

namespace {

// A sample reads as a date in its text, or is one of the column's date cells.
bool reads_as_date(const std::string& sample, const ColumnEvidence& e) {
    return is_date_like(sample) || (e.date_cells && serial_day_date(sample));
}

bool header_names_role(std::string_view header, std::string_view role) {
    const auto candidates = header_candidates(read_header(header));
    return std::any_of(candidates.begin(), candidates.end(), [&](const Candidate& c) { return c.role == role; });
}

// Most of the filled cells read as words (names, a merchant's text), not as short codes.
bool reads_as_words(const ColumnEvidence& e) { return e.share(e.words) > 0.5; }

void demote(ColumnProposal& p) {
    p.role = "ignore";
    p.confidence = 0.3;
}

const ColumnEvidence& evidence(ColumnProposal& p) {
    if (p.evidence.rows == 0 && !p.samples.empty()) p.evidence = evidence_of(p.samples);
    return p.evidence;
}

// How a header ranks among the money columns: 3 a whole (by its word, total first), 2 a part of
// an item's price, 1 a charge beside the sale (tax, shipping, fee) or what is owed, 0 a balance.
std::tuple<int, int> money_rank(std::string_view header) {
    // What a sale gave back is a part of it, read by normalisation beside the amount.
    if (names_refunded_amount(header)) return {1, 0};
    const HeaderReading h = read_header(header);
    if (h.has({"balance"}) && !h.has({"total", "amount"})) return {0, 0};
    if (h.has(kPartMoneyWords)) return {1, 0};
    int whole = 0;
    const std::vector<std::string_view> order(kWholeMoneyWords);
    for (std::size_t i = 0; i < order.size(); ++i)
        if (h.has({order[i]})) whole = std::max(whole, static_cast<int>(order.size() - i));
    // A net figure is what is left after fees: the sale itself is the gross or the total.
    if (whole > 0 && h.has({"net"}) && whole > 1) --whole;
    if (h.has(kItemMoneyWords) && !h.has({"total"})) return {2, whole};
    return {3, whole};
}

// How a header ranks among date columns: 2 the transaction's own date, 1 plain, 0 a date of its
// bookkeeping (due, shipped, updated).
int date_rank(std::string_view header) {
    const HeaderReading h = read_header(header);
    const auto mods = h.words;
    if (any_word(mods, kMainDateWords)) return 2;
    if (any_word(mods, kSideDateWords)) return 0;
    return 1;
}

// 3 a header saying customer, client or buyer; 2 a billing name; 1 the weaker words, name first.
std::tuple<int, int> customer_rank(std::string_view header) {
    const HeaderReading h = read_header(header);
    if (h.has(kStrongCustomerWords)) return {3, 0};
    if (h.has(kBillingWords)) return {2, 0};
    if (h.head == "name") return {1, h.has({"full"}) ? 4 : 3};
    if (h.head == "contact") return {1, 2};
    if (h.head == "company") return {1, 1};
    return {1, 0};
}

bool names_customer_plainly(std::string_view header) { return std::get<0>(customer_rank(header)) == 3; }

// 3 a header naming the description, 2 an item or service, 1 one that may be (a reference, a
// payee), 0 none.
int description_rank(std::string_view header) {
    const HeaderReading h = read_header(header);
    if (is_one_of(h.head, {"description", "desc", "narration", "narrative", "details", "detail", "particulars", "memo"}))
        return 3;
    if (is_one_of(h.head, kDescriptionWords) && h.head != "title") return 2;
    if (h.has({"item", "lineitem", "product", "service", "job"})) return 2;
    return h.has(kWeakDescriptionWords) || h.has(kDescriptionWords) ? 1 : 0;
}

// 2 a financial or payment status, 1 a plain status, 0 the status of something else.
int status_rank(std::string_view header) {
    const HeaderReading h = read_header(header);
    if (h.has({"financial", "payment", "paid", "invoice"})) return 2;
    return h.modifiers().empty() ? 1 : 0;
}

int category_rank(std::string_view header) {
    const HeaderReading h = read_header(header);
    return h.has({"category", "categories"}) ? 2 : 1;
}

// A description column must be mostly filled and hold more than one value.
bool usable_description(const ColumnEvidence& e) { return !e.one_value() && e.filled * 2 >= e.rows; }

}  // namespace

bool names_balance(std::string_view header) { return lower_case(header).find("balance") != std::string::npos; }

namespace {

template <std::size_t N>
bool any_word_in(const std::vector<std::string>& words, const std::array<std::string_view, N>& list) {
    return std::any_of(words.begin(), words.end(),
                       [&](const std::string& w) { return std::find(list.begin(), list.end(), w) != list.end(); });
}

}  // namespace

bool names_refunded_amount(std::string_view header) {
    const auto words = split_words(header);
    return any_word_in(words, kRefundWords) && !any_word_in(words, kRefundDetailWords);
}

bool names_refund_date(std::string_view header) {
    const auto words = split_words(header);
    return any_word_in(words, kRefundWords) && any_word_in(words, kRefundDateWords);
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

namespace {

// The order in which the columns holding one role are preferred; the greater wins.
using Rank = std::tuple<int, int, int, int, double, double, double>;

// Whether a column is filled on the first row of each of several documents only, as other
// columns are on exactly the same rows: an order export's total on each order's first line, its
// item lines under it leaving it empty. Judged, as every proposal is, over the rows of evidence
// (ColumnEvidence::kFigureRows, detection's kEvidenceRows): detection stays bounded on a file of a
// million rows, and proposes only; normalisation reads every row for the file's structure before
// it leaves any row out as a document's line.
bool heads_documents(const ColumnEvidence& e, const std::vector<ColumnProposal>& all) {
    const auto& mine = e.filled_rows;
    if (mine.empty() || !mine.front() || e.filled < 2 || e.filled == e.rows) return false;
    return std::any_of(all.begin(), all.end(), [&](const ColumnProposal& q) {
        return &q.evidence != &e && q.evidence.filled_rows == mine;
    });
}

// The share of rows a column fills, and the share it describes in words.
double fill_of(const ColumnEvidence& e) {
    return e.rows == 0 ? 0.0 : static_cast<double>(e.filled) / static_cast<double>(e.rows);
}
double words_of(const ColumnEvidence& e) {
    return e.rows == 0 ? 0.0 : static_cast<double>(e.words) / static_cast<double>(e.rows);
}

// Whether a column's values tell its rows apart: more than two values, or none repeated. A card's
// network on every row ("VISA") sorts the rows, as a category does; it describes none of them.
bool tells_rows_apart(const ColumnEvidence& e) { return e.distinct() > 2 || e.distinct() == e.filled; }

// Whether a column describes in words nearly as many rows as the one that describes most: a
// payee on every row outranks particulars on some, whatever their headers say.
bool describes_most_rows(const ColumnEvidence& e, double best_words) {
    return tells_rows_apart(e) && words_of(e) >= 0.9 * best_words;
}

// What each role's holders are measured against: the best fill, and the best share of rows
// described in words.
struct Best {
    double fill = 0.0;
    double words = 0.0;
};

Rank rank_for(std::string_view role, ColumnProposal& p, const Best& best, const std::vector<ColumnProposal>& all) {
    const ColumnEvidence& e = evidence(p);
    const double fill = fill_of(e);
    const double best_fill = best.fill;
    if (role == "date") {
        // A date filled on far fewer rows than another (paid, shipped) leaves rows undated; a
        // transaction's own date (completed, created) left empty on some rows says those are not
        // booked yet (a pending card payment), so it need only be filled on most.
        const int own = date_rank(p.header) == 2 ? 1 : 0;
        const int well_filled = fill >= (own ? 0.5 : 0.9) * best_fill ? 1 : 0;
        double reads = e.share(e.dates);
        if (!p.samples.empty()) {
            const auto n = std::count_if(p.samples.begin(), p.samples.end(),
                                         [&](const std::string& s) { return reads_as_date(s, e); });
            reads = std::max(reads, static_cast<double>(n) / static_cast<double>(p.samples.size()));
        }
        return {well_filled, date_rank(p.header), 0, 0, reads, p.confidence, fill};
    }
    if (role == "amount") {
        const auto [tier, word] = money_rank(p.header);
        // A column of zeros only (a discount never given) is no amount while another holds figures.
        const int figures = e.filled > e.zeros ? 1 : 0;
        const int balance = names_balance(p.header) && tier == 0 ? 0 : 1;
        // A column whose header names money over one that only holds numbers (an invoice's number,
        // a report's ageing columns).
        const int named = header_names_role(p.header, "amount") ? 1 : 0;
        // A figure on far fewer rows than another (a settlement's total on its first line only)
        // leaves the other rows without an amount, unless it heads each document (an order's total
        // on its first line): the lines under it are the document's own.
        const int well_filled = fill * 2 >= best_fill || (tier == 3 && heads_documents(e, all)) ? 1 : 0;
        return {balance, figures * 2 + well_filled, named, tier * 10 + word, e.share(e.amounts), p.confidence, fill};
    }
    if (role == "customer") {
        const auto [strength, word] = customer_rank(p.header);
        return {strength, word, 0, 0, p.confidence, fill, static_cast<double>(e.distinct())};
    }
    if (role == "service") {
        // What the values read as first, then how many rows they describe in words: the header
        // decides only between columns alike in that.
        return {usable_description(e) ? 1 : 0, reads_as_words(e) ? 1 : 0, describes_most_rows(e, best.words) ? 1 : 0,
                description_rank(p.header), p.confidence, fill, static_cast<double>(e.distinct())};
    }
    if (role == "payment_status")
        return {status_rank(p.header), 0, 0, 0, e.share(e.payment_words), p.confidence, fill};
    if (role == "category")
        return {category_rank(p.header), 0, 0, 0, p.confidence, fill, -static_cast<double>(e.distinct())};
    return {0, 0, 0, 0, p.confidence, fill, 0.0};
}

// Whether a column holds values that read as the role: dates, amounts, any value for the others.
bool samples_read_as(std::string_view role, ColumnProposal& p) {
    const ColumnEvidence& e = evidence(p);
    if (e.filled == 0) return false;
    if (role == "date") {
        if (e.share(e.dates) > 0.5) return true;
        const auto n = std::count_if(p.samples.begin(), p.samples.end(),
                                     [&](const std::string& s) { return reads_as_date(s, e); });
        return static_cast<std::size_t>(n) * 2 > p.samples.size();
    }
    if (role == "amount") return e.share(e.amounts) > 0.5;
    return true;
}

// Whether two columns seldom hold a figure on the same row: fewer than one row in four of those
// with a figure has both (a bank's reversal, a cash book's contra entry; normalisation leaves such
// rows out and says so). Columns without rows say nothing against it.
bool figures_apart(const ColumnEvidence& a, const ColumnEvidence& b) {
    const std::size_t n = std::min(a.figure_rows.size(), b.figure_rows.size());
    std::size_t both = 0, either = 0;
    for (std::size_t r = 0; r < n; ++r) {
        both += a.figure_rows[r] && b.figure_rows[r] ? 1 : 0;
        either += a.figure_rows[r] || b.figure_rows[r] ? 1 : 0;
    }
    return both * 4 < either || both == 0;
}

// How many columns of each way are tried as a side of a pair: a hostile file of thousands of
// "Debit" and "Credit" columns must not cost their product.
constexpr std::size_t kPairSides = 4;

// The money-out and money-in columns that are a pair, or none: the first out column, in column
// order, with the first in column whose figures stand apart from its own. Each names only its
// way and holds amounts (or nothing yet).
std::optional<std::pair<ColumnProposal*, ColumnProposal*>> money_pair(std::vector<ColumnProposal>& proposals) {
    std::vector<ColumnProposal*> out, in;
    for (auto& p : proposals) {
        if (p.remembered || (evidence(p).filled > 0 && !samples_read_as("amount", p))) continue;
        const auto direction = money_direction(p.header);
        if (direction == MoneyDirection::out && out.size() < kPairSides) out.push_back(&p);
        if (direction == MoneyDirection::in && in.size() < kPairSides) in.push_back(&p);
    }
    for (auto* o : out)
        for (auto* i : in)
            if (figures_apart(evidence(*o), evidence(*i))) return std::pair{o, i};
    return std::nullopt;
}

}  // namespace

void keep_one_column_per_role(std::vector<ColumnProposal>& proposals) {
    std::set<std::string> taken;
    for (const auto& p : proposals)
        if (p.remembered && p.role != "ignore") taken.insert(p.role);

    // A column of one value would make every row one customer's, unless its header says plainly
    // that it is the customer (a sole trader with one client).
    for (auto& p : proposals)
        if (!p.remembered && p.role == "customer" && (p.one_value || evidence(p).one_value()) &&
            !names_customer_plainly(p.header))
            demote(p);

    // Money out and money in, whose figures stand on different rows, are the amount together. A
    // column of "D" and "C" markers under a "Debit/Credit" header names both ways, and is no amount.
    bool paired = false;
    if (!taken.contains("amount")) {
        if (const auto pair = money_pair(proposals)) {
            for (auto& p : proposals)
                if (!p.remembered && p.role == "amount") demote(p);
            pair->first->role = pair->second->role = "amount";
            pair->first->confidence = pair->second->confidence = 0.9;
            paired = true;
        }
    }

    // A settlement's money by kind (price, fee, promotion), most kinds beside their type: a row's
    // money is in the one it fills, so together they are the amount, and no other column is. Not
    // where another amount holds figures on as many rows: an invoice's total beside its discount
    // and late fee, each with its type.
    if (!paired && !taken.contains("amount")) {
        std::vector<std::string> headers;
        for (const auto& p : proposals) headers.push_back(p.header);
        std::vector<ColumnProposal*> parts;
        std::vector<bool> is_part(proposals.size(), false);
        for (auto i : amount_component_columns(headers)) {
            auto& p = proposals[i];
            if (p.remembered || (evidence(p).filled > 0 && !samples_read_as("amount", p))) continue;
            parts.push_back(&p);
            is_part[i] = true;
        }
        auto figures = [](const ColumnEvidence& e) {
            return static_cast<std::size_t>(std::count(e.figure_rows.begin(), e.figure_rows.end(), true));
        };
        std::vector<bool> covered;
        for (auto* p : parts) {
            const auto& rows = evidence(*p).figure_rows;
            if (covered.size() < rows.size()) covered.resize(rows.size(), false);
            for (std::size_t r = 0; r < rows.size(); ++r) covered[r] = covered[r] || rows[r];
        }
        std::size_t others = 0;
        for (std::size_t i = 0; i < proposals.size(); ++i)
            if (!is_part[i] && proposals[i].role == "amount") others = std::max(others, figures(evidence(proposals[i])));
        if (parts.size() > 1 && static_cast<std::size_t>(std::count(covered.begin(), covered.end(), true)) > others) {
            for (auto& p : proposals)
                if (!p.remembered && p.role == "amount") demote(p);
            for (auto* p : parts) {
                p->role = "amount";
                p->confidence = 0.85;
            }
            paired = true;
        }
    }

    std::set<std::string> roles;
    for (const auto& p : proposals)
        if (!p.remembered && p.role != "ignore") roles.insert(p.role);
    for (const auto& role : roles) {
        if (role == "amount" && paired) continue;
        std::vector<std::size_t> holders;
        for (std::size_t i = 0; i < proposals.size(); ++i)
            if (!proposals[i].remembered && proposals[i].role == role) holders.push_back(i);
        if (taken.contains(role)) {
            for (auto i : holders) demote(proposals[i]);
            continue;
        }
        Best best;
        for (auto i : holders) {
            const auto& e = evidence(proposals[i]);
            best.fill = std::max(best.fill, fill_of(e));
            // Among the columns that could describe the rows at all.
            if (usable_description(e) && reads_as_words(e) && tells_rows_apart(e))
                best.words = std::max(best.words, words_of(e));
        }
        // Values that read as the role first, then the role's own order.
        auto rank = [&](std::size_t i) {
            return std::tuple(samples_read_as(role, proposals[i]) ? 1 : 0,
                              rank_for(role, proposals[i], best, proposals));
        };
        std::size_t keeper = holders.front();
        for (auto i : holders)
            if (rank(i) > rank(keeper)) keeper = i;
        bool tied = false;
        for (auto i : holders) {
            if (i == keeper) continue;
            if (rank(i) == rank(keeper)) tied = true;
            demote(proposals[i]);
        }
        // Nothing tells the two apart: the first is proposed, and said to be a guess.
        if (tied) proposals[keeper].confidence = std::min(proposals[keeper].confidence, 0.5);
    }

    // A description of one value (the owner's own account on every row) or mostly blank is
    // none while another text column varies; one that is both (the same note on a few of a
    // settlement's lines) tells no row from another.
    for (auto& p : proposals) {
        if (p.remembered || p.role != "service" || usable_description(evidence(p))) continue;
        demote(p);
        propose_description(proposals);
        const auto& e = evidence(p);
        const bool one_note = e.one_value() && e.filled * 2 < e.rows;
        if (!one_note &&
            std::none_of(proposals.begin(), proposals.end(), [](const ColumnProposal& q) { return q.role == "service"; })) {
            p.role = "service";
            p.confidence = 0.5;
        }
        break;
    }
}

void propose_money_kept(std::vector<ColumnProposal>& proposals) {
    std::optional<std::size_t> total;
    for (std::size_t i = 0; i < proposals.size(); ++i) {
        if (proposals[i].role != "amount") continue;
        if (total || proposals[i].remembered) return;
        total = i;
    }
    if (!total) return;
    const std::size_t rows = evidence(proposals[*total]).cents.size();
    if (rows < 6) return;
    const std::size_t kWindow = std::min<std::size_t>(8, rows / 3);
    // The columns of figures: every filled cell an amount, some other than 0.
    std::vector<std::size_t> money;
    for (std::size_t i = 0; i < proposals.size(); ++i) {
        const auto& e = evidence(proposals[i]);
        if (i == *total || proposals[i].remembered || e.cents.size() != rows || e.filled == 0 ||
            e.amounts != e.filled || e.dates > 0 || names_count(proposals[i].header) ||
            std::none_of(e.figure_rows.begin(), e.figure_rows.end(), [](bool f) { return f; }))
            continue;
        money.push_back(i);
    }
    if (money.size() < 4 || money.size() > 24) return;
    const auto& t = evidence(proposals[*total]).cents;
    const auto cents = [&](std::size_t i) -> const std::vector<long long>& { return evidence(proposals[i]).cents; };
    // Rows allowed to break a sum: a few of a real export's are rounded apart.
    const std::size_t allowed = rows / 20;
    struct Term {
        std::size_t column;
        int sign;
    };
    std::optional<std::size_t> net_column;
    long long best_gap = 0;
    for (std::size_t a = 0; a < money.size(); ++a) {
        for (std::size_t b = 0; b < money.size(); ++b) {
            if (a == b) continue;
            const auto &net = cents(money[a]), &fees = cents(money[b]);
            // The net is the larger of the two on most rows, and both are figures on most rows.
            std::size_t larger = 0, both = 0;
            for (std::size_t r = 0; r < rows; ++r) {
                larger += net[r] > fees[r];
                both += net[r] != 0 && fees[r] != 0;
            }
            if (larger * 2 < rows || both * 2 < rows) continue;
            // The other side: a figure, less or plus up to two more, of columns other than these.
            std::vector<std::size_t> others;
            for (auto m : money)
                if (m != money[a] && m != money[b]) others.push_back(m);
            const auto fits = [&](const std::vector<Term>& terms) {
                std::size_t broken = 0;
                bool above = false;
                for (std::size_t r = 0; r < rows; ++r) {
                    long long sum = 0;
                    for (const auto& term : terms) sum += term.sign * cents(term.column)[r];
                    const long long kept = net[r] + fees[r];
                    if (sum != kept && ++broken > allowed) return false;
                    if (t[r] < kept && sum == kept && ++broken > allowed) return false;
                    above = above || t[r] > kept;
                }
                return above;
            };
            // Sums are looked up a few rows at a time (three windows, so a row rounded apart in one
            // leaves the others), then checked over every row.
            for (const std::size_t from : {std::size_t{0}, rows / 3, 2 * rows / 3}) {
                const auto window = [&](const std::vector<long long>& c) {
                    return std::vector<long long>(c.begin() + static_cast<std::ptrdiff_t>(from),
                                                  c.begin() + static_cast<std::ptrdiff_t>(from + kWindow));
                };
                std::map<std::vector<long long>, std::vector<Term>> by_figures;
                for (auto m : others) {
                    auto w = window(cents(m));
                    by_figures[w].push_back({m, 1});
                    for (auto& v : w) v = -v;
                    by_figures[w].push_back({m, -1});
                }
                for (auto x : others) {
                    for (auto y : others) {
                        if (y == x) continue;
                        for (int sy : {1, -1}) {
                            std::vector<long long> need(kWindow);
                            for (std::size_t r = 0; r < kWindow; ++r)
                                need[r] = net[from + r] + fees[from + r] - cents(x)[from + r] - sy * cents(y)[from + r];
                            std::vector<std::vector<Term>> candidates;
                            if (std::all_of(need.begin(), need.end(), [](long long v) { return v == 0; }))
                                candidates.push_back({{x, 1}, {y, sy}});
                            if (const auto it = by_figures.find(need); it != by_figures.end())
                                for (const auto& z : it->second)
                                    if (z.column != x && z.column != y) candidates.push_back({{x, 1}, {y, sy}, z});
                            if (std::any_of(candidates.begin(), candidates.end(), fits)) {
                                // Of the sums that fit, the one nearest the amount proposed.
                                long long gap = 0;
                                for (std::size_t r = 0; r < rows; ++r) gap += std::llabs(t[r] - net[r] - fees[r]);
                                if (!net_column || gap < best_gap) {
                                    net_column = money[a];
                                    best_gap = gap;
                                }
                                goto next_pair;
                            }
                        }
                    }
                }
            }
        next_pair:;
        }
    }
    if (!net_column) return;
    demote(proposals[*total]);
    proposals[*net_column].role = "amount";
    proposals[*net_column].confidence = 0.8;
}

void propose_description(std::vector<ColumnProposal>& proposals) {
    if (std::any_of(proposals.begin(), proposals.end(), [](const ColumnProposal& p) { return p.role == "service"; }))
        return;
    std::vector<ColumnProposal*> candidates;
    double best_words = 0.0;
    for (auto& p : proposals) {
        if (p.remembered || p.role != "ignore") continue;
        const ColumnEvidence& e = evidence(p);
        if (e.share(e.text) <= 0.5 || e.share(e.flags) > 0.5 || !usable_description(e) || e.distinct() < 2 ||
            e.only_direction_marks())
            continue;
        if (any_word(read_header(p.header).words, kNotDescriptionWords)) continue;
        candidates.push_back(&p);
        if (reads_as_words(e) && tells_rows_apart(e)) best_words = std::max(best_words, words_of(e));
    }
    ColumnProposal* best = nullptr;
    // Words over codes, then the column that describes most rows in words, then the most varied.
    std::tuple<int, int, std::size_t> best_rank{0, 0, 1};
    for (auto* p : candidates) {
        const ColumnEvidence& e = p->evidence;
        const std::tuple<int, int, std::size_t> rank{reads_as_words(e) ? 1 : 0,
                                                     describes_most_rows(e, best_words) ? 1 : 0, e.distinct()};
        if (rank > best_rank) {
            best = p;
            best_rank = rank;
        }
    }
    if (!best) return;
    best->role = "service";
    best->confidence = 0.6;
}

}  // namespace vantrel::import
