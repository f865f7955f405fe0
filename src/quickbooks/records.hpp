/*
 * Maps the JSON answers of QuickBooks Online to plain structs, through compile-time tables that
 * pair each JSON key with a struct member. The structs come first, then one RecordDecl per struct,
 * then the page envelopes that wrap a list of each queried entity. A body passes through
 * read_qbo_page, which reads the wrapper, then the inner response, then the items, and hands back
 * just the list. A new queried entity therefore needs a struct, a record declaration and a page
 * declaration, in that order.
 */
#pragma once
// The records read from QuickBooks Online's query answers, one per entity the integration reads,
// with the service's own member names (capitalised, but `value` and `name` of a reference). Each
// is declared once below; members a record does not name are skipped, and an optional field is
// none when its member is absent or null (net/json_record_reader.hpp reads them strictly).

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ipc/record.hpp"
#include "net/json_record_reader.hpp"

namespace vantrel {

// ---- token endpoint --------------------------------------------------------------------------

// The answer for the code exchange and the refresh alike.
struct QboTokenResponse {
    std::string access_token;
    std::string refresh_token;
    // A lifetime in seconds counted from the answer, as OAuth defines it, and not a point in time:
    // 3600 means one hour after receipt. Whoever stores it has to add the current time.
    std::int64_t expires_in = 0;
    std::string token_type;
};

// ---- accounting query API --------------------------------------------------------------------

struct QboEmailAddr {
    // Optional inside an optional: a customer may have no email object at all, or an object
    // without an address, and a reader has to test both levels.
    std::optional<std::string> address;
};

struct QboPhone {
    std::optional<std::string> free_form_number;
};

// A reference to another record (a customer, a vendor) or a currency code.
struct QboRef {
    // The referenced record's id as text, or the code itself when the reference is a currency. It
    // is what links an invoice to its customer, while `name` is a label.
    std::optional<std::string> value;
    std::optional<std::string> name;
};

// Only the id is mandatory in the type. The other members are optional, so an absent balance stays
// distinct from a balance of 0: `{"Id":"7","Balance":0}` gives 0.0, `{"Id":"7"}` gives none.
struct QboCustomer {
    std::string id;
    std::optional<std::string> display_name, given_name, family_name, company_name;
    std::optional<QboEmailAddr> primary_email_addr;
    std::optional<QboPhone> primary_phone;
    std::optional<bool> active;
    std::optional<double> balance;
};

// Has the same members as QboCustomer but stays a type of its own, because the entity key and the
// page envelope are chosen by type: one shared struct could not stand for both `Customer` and
// `Vendor`.
struct QboVendor {
    std::string id;
    std::optional<std::string> display_name, given_name, family_name, company_name;
    std::optional<QboEmailAddr> primary_email_addr;
    std::optional<QboPhone> primary_phone;
    std::optional<bool> active;
    std::optional<double> balance;
};

// Unlike the entities around it, a line may come without an id, so code that keys on the id needs
// an answer for none.
struct QboLine {
    std::optional<std::string> id;
    std::optional<double> amount;
    std::optional<std::string> description, detail_type;
};

// The two dates are kept as the text the service sent. Nothing at this level parses them or checks
// their form, so that falls to whoever uses them.
struct QboInvoice {
    std::string id;
    std::optional<std::string> doc_number, txn_date, due_date;
    std::optional<double> total_amt, balance;
    std::optional<QboRef> customer_ref, currency_ref;
    // None means the answer had no `Line` member, while an empty vector means it had one with no
    // entries.
    std::optional<std::vector<QboLine>> line;
};

// The payable counterpart of QboInvoice: it differs in pointing to a vendor where an invoice
// points to a customer.
struct QboBill {
    std::string id;
    std::optional<std::string> doc_number, txn_date, due_date;
    std::optional<double> total_amt, balance;
    std::optional<QboRef> vendor_ref, currency_ref;
    std::optional<std::vector<QboLine>> line;
};

struct QboEmployee {
    std::string id;
    std::optional<std::string> display_name, given_name, family_name;
    std::optional<QboEmailAddr> primary_email_addr;
    std::optional<QboPhone> primary_phone;
    // Text as received, like the invoice dates. An employee without a `ReleasedDate` has none
    // here, which is not the same as an empty string.
    std::optional<std::string> hire_date, released_date;
    std::optional<bool> active, billable_time;
};

struct QboAccount {
    std::string id;
    std::optional<std::string> name, account_type, account_sub_type;
    // A double, so it carries binary rounding: 0.1 has no exact form. Compare or total such
    // amounts with that in mind.
    std::optional<double> current_balance;
    std::optional<QboRef> currency_ref;
    std::optional<bool> active;
    std::optional<std::string> classification;
};

// All five members are optional, the id among them, so a company answer with none of them is still
// a readable record.
struct QboCompanyInfo {
    std::optional<std::string> company_name, legal_name, country, id, fiscal_year_start_month;
};

// One page of a query answer: `{"QueryResponse": {..., "<entity key>": [records]}}`. The counts
// are read (a malformed one fails the page) but paging follows the list's length alone.
template <class Item>
struct QboQueryResponse {
    // Unsigned and optional, so a count the service leaves out is none and not 0.
    std::optional<std::uint64_t> start_position, max_results, total_count;
    std::vector<Item> items;  // empty when the entity key is absent
};

// Mirrors the outer JSON object, whose one member of interest is `QueryResponse`. It exists so
// that the nesting is described by types and read_qbo_page needs no key handling.
template <class Item>
struct QboQueryResponseWrapper {
    QboQueryResponse<Item> query_response;
};

// Reads one whole answer page of `Item`s; the failure is the reader's own text.
template <class Item>
std::expected<std::vector<Item>, std::string> read_qbo_page(std::string_view body) {
    // Reads the full nesting in one step, so a malformed record anywhere in the list fails the
    // page and no partial list comes back.
    auto page = net::read_json_record<QboQueryResponseWrapper<Item>>(body);
    if (!page) return std::unexpected(std::move(page.error()));
    // An answer without the entity key gives an empty vector and not an error. A caller that pages
    // by length sees 0 records there, the same as for an empty list.
    return std::move(page->query_response.items);
}

// The entity key a record's list stands under in `QueryResponse`.
template <class Item>
constexpr std::string_view qbo_entity_key();

}  // namespace vantrel

// ---- declarations: the service's member names, in declaration order ----------------------------

#define VANTREL_QBO_RECORD(Type, ...)                                                    \
    template <>                                                                          \
    struct vantrel::ipc::RecordDecl<vantrel::Type> {                                     \
        using R = vantrel::Type;                                                         \
        static constexpr auto value = ::vantrel::ipc::record<R>(#Type, __VA_ARGS__);     \
    }
// Uses the alias `R` that VANTREL_QBO_RECORD declares, so it works only among that macro's
// arguments. The key is the exact JSON spelling and the member is the C++ name.
#define VANTREL_KEY(key, member) ::vantrel::ipc::field(key, &R::member)

// The small records are declared before the ones that contain them. C++ wants an explicit
// specialisation declared before anything would instantiate the template for that type, so keep
// this order when adding one.
VANTREL_QBO_RECORD(QboEmailAddr, VANTREL_KEY("Address", address));
VANTREL_QBO_RECORD(QboPhone, VANTREL_KEY("FreeFormNumber", free_form_number));
VANTREL_QBO_RECORD(QboRef, VANTREL_KEY("value", value), VANTREL_KEY("name", name));
// The member pointers tie each key to a field by name, so a renamed field stops the build here. A
// misspelt key compiles, and an optional field behind it then simply reads as none.
VANTREL_QBO_RECORD(QboCustomer, VANTREL_KEY("Id", id), VANTREL_KEY("DisplayName", display_name),
                   VANTREL_KEY("GivenName", given_name), VANTREL_KEY("FamilyName", family_name),
                   VANTREL_KEY("CompanyName", company_name), VANTREL_KEY("PrimaryEmailAddr", primary_email_addr),
                   VANTREL_KEY("PrimaryPhone", primary_phone), VANTREL_KEY("Active", active),
                   VANTREL_KEY("Balance", balance));
VANTREL_QBO_RECORD(QboVendor, VANTREL_KEY("Id", id), VANTREL_KEY("DisplayName", display_name),
                   VANTREL_KEY("GivenName", given_name), VANTREL_KEY("FamilyName", family_name),
                   VANTREL_KEY("CompanyName", company_name), VANTREL_KEY("PrimaryEmailAddr", primary_email_addr),
                   VANTREL_KEY("PrimaryPhone", primary_phone), VANTREL_KEY("Active", active),
                   VANTREL_KEY("Balance", balance));
// Has to precede the invoice and bill declarations, which hold vectors of this type.
VANTREL_QBO_RECORD(QboLine, VANTREL_KEY("Id", id), VANTREL_KEY("Amount", amount),
                   VANTREL_KEY("Description", description), VANTREL_KEY("DetailType", detail_type));
VANTREL_QBO_RECORD(QboInvoice, VANTREL_KEY("Id", id), VANTREL_KEY("DocNumber", doc_number),
                   VANTREL_KEY("TxnDate", txn_date), VANTREL_KEY("DueDate", due_date),
                   VANTREL_KEY("TotalAmt", total_amt), VANTREL_KEY("Balance", balance),
                   VANTREL_KEY("CustomerRef", customer_ref), VANTREL_KEY("CurrencyRef", currency_ref),
                   VANTREL_KEY("Line", line));
VANTREL_QBO_RECORD(QboBill, VANTREL_KEY("Id", id), VANTREL_KEY("DocNumber", doc_number),
                   VANTREL_KEY("TxnDate", txn_date), VANTREL_KEY("DueDate", due_date),
                   VANTREL_KEY("TotalAmt", total_amt), VANTREL_KEY("Balance", balance),
                   VANTREL_KEY("VendorRef", vendor_ref), VANTREL_KEY("CurrencyRef", currency_ref),
                   VANTREL_KEY("Line", line));
// `ReleasedDate` and `BillableTime` exist on this entity alone. A key listed for a member of
// another struct would not compile, since `R` is the struct being declared.
VANTREL_QBO_RECORD(QboEmployee, VANTREL_KEY("Id", id), VANTREL_KEY("DisplayName", display_name),
                   VANTREL_KEY("GivenName", given_name), VANTREL_KEY("FamilyName", family_name),
                   VANTREL_KEY("PrimaryEmailAddr", primary_email_addr), VANTREL_KEY("PrimaryPhone", primary_phone),
                   VANTREL_KEY("HireDate", hire_date), VANTREL_KEY("ReleasedDate", released_date),
                   VANTREL_KEY("Active", active), VANTREL_KEY("BillableTime", billable_time));
VANTREL_QBO_RECORD(QboAccount, VANTREL_KEY("Id", id), VANTREL_KEY("Name", name),
                   VANTREL_KEY("AccountType", account_type), VANTREL_KEY("AccountSubType", account_sub_type),
                   VANTREL_KEY("CurrentBalance", current_balance), VANTREL_KEY("CurrencyRef", currency_ref),
                   VANTREL_KEY("Active", active), VANTREL_KEY("Classification", classification));
// The start month is read as text and not as a number, so the JSON value has to be a string.
VANTREL_QBO_RECORD(QboCompanyInfo, VANTREL_KEY("CompanyName", company_name), VANTREL_KEY("LegalName", legal_name),
                   VANTREL_KEY("Country", country), VANTREL_KEY("Id", id),
                   VANTREL_KEY("FiscalYearStartMonth", fiscal_year_start_month));

#undef VANTREL_KEY
#undef VANTREL_QBO_RECORD

// The page envelope of each entity, its list under the entity's key.
#define VANTREL_QBO_PAGE(Item, key)                                                                         \
    template <>                                                                                             \
    constexpr std::string_view vantrel::qbo_entity_key<vantrel::Item>() {                                   \
        return key;                                                                                         \
    }                                                                                                       \
    template <>                                                                                             \
    struct vantrel::ipc::RecordDecl<vantrel::QboQueryResponse<vantrel::Item>> {                             \
        using R = vantrel::QboQueryResponse<vantrel::Item>;                                                 \
        static constexpr auto value = ::vantrel::ipc::record<R>(                                            \
            "QueryResponse", ::vantrel::ipc::field("startPosition", &R::start_position),                    \
            ::vantrel::ipc::field("maxResults", &R::max_results),                                           \
            ::vantrel::ipc::field("totalCount", &R::total_count), ::vantrel::ipc::field(key, &R::items));   \
    };                                                                                                      \
    template <>                                                                                             \
    struct vantrel::ipc::RecordDecl<vantrel::QboQueryResponseWrapper<vantrel::Item>> {                      \
        using R = vantrel::QboQueryResponseWrapper<vantrel::Item>;                                          \
        static constexpr auto value = ::vantrel::ipc::record<R>(                                            \
            "QueryResponseWrapper", ::vantrel::ipc::field("QueryResponse", &R::query_response));            \
    }

// Each use makes three specialisations: the entity key, the inner response and the wrapper. With
// this one, `{"QueryResponse":{"Customer":[{"Id":"7"}],"startPosition":1}}` gives one customer
// with id 7, a start position of 1 and no total count. The general qbo_entity_key has no body, so
// a type without a line here has no key to ask for.
VANTREL_QBO_PAGE(QboCustomer, "Customer");
VANTREL_QBO_PAGE(QboVendor, "Vendor");
VANTREL_QBO_PAGE(QboInvoice, "Invoice");
VANTREL_QBO_PAGE(QboBill, "Bill");
VANTREL_QBO_PAGE(QboEmployee, "Employee");
VANTREL_QBO_PAGE(QboAccount, "Account");
// Read as a list like the other entities, although a caller may want one company: it has to pick
// an element and cope with an empty vector.
VANTREL_QBO_PAGE(QboCompanyInfo, "CompanyInfo");

#undef VANTREL_QBO_PAGE

// The token endpoint's answer keeps OAuth's own key names.
template <>
struct vantrel::ipc::RecordDecl<vantrel::QboTokenResponse> {
    using R = vantrel::QboTokenResponse;
    // The field macros are undefined by this point, so the table is written out in full. It has no
    // page envelope because the token answer is a bare object and not a query result.
    static constexpr auto value =
        ::vantrel::ipc::record<R>("QboTokenResponse", ::vantrel::ipc::field("access_token", &R::access_token),
                                  ::vantrel::ipc::field("refresh_token", &R::refresh_token),
                                  ::vantrel::ipc::field("expires_in", &R::expires_in),
                                  ::vantrel::ipc::field("token_type", &R::token_type));
};
