/*
 * Declares the data shapes that carry business rows to the page and the page's input back; there
 * is no logic here, and the macros attach the field descriptions. Records that are just read out
 * are a plain struct followed by a list naming its members again, so the two must change together.
 * Vendors and bank accounts instead come from one field table that yields the record, the create
 * input and the update input, with a second list giving the length class of the texts the page may
 * send. Field order matters throughout, because rows are read by position.
 */
#pragma once
// Business records as the page receives them. Each mirrors its table column by column (not every
// column), in the order of its declaration below, which is also the order of its JSON keys and of
// the SELECT columns its row mapping reads (see records/row_mapping.hpp).

#include <cstdint>
#include <optional>
#include <string>

#include "ipc/record.hpp"

namespace vantrel {

// Table `business`. `country` is written before `business_type`, although the table gained
// `business_type` first.
struct Business {
    std::string id;
    std::string name;
    std::optional<std::string> industry;
    // Absent and 0 are different answers: an empty optional means no head count is known, while 0
    // is a stored count. Readers must test before dereferencing.
    std::optional<std::int32_t> employees;
    std::optional<double> annual_revenue;
    std::optional<std::string> founded_date;
    std::optional<std::string> business_model;
    std::optional<std::string> country;
    std::optional<std::string> business_type;
    std::optional<std::string> fair_work_award;
    std::string created_at;
    std::string updated_at;
};
// A column added or moved here needs the same move in the struct and in the SELECTs that fill it.
// `country` and `business_type` are the eighth and ninth entries and share a type, so swapping
// them in one place still compiles and puts each value under the other's key.
VANTREL_RECORD(Business, VANTREL_FIELD(id), VANTREL_FIELD(name), VANTREL_FIELD(industry), VANTREL_FIELD(employees),
               VANTREL_FIELD(annual_revenue), VANTREL_FIELD(founded_date), VANTREL_FIELD(business_model),
               VANTREL_FIELD(country), VANTREL_FIELD(business_type), VANTREL_FIELD(fair_work_award),
               VANTREL_FIELD(created_at), VANTREL_FIELD(updated_at));

// Table `customers`.
struct Customer {
    std::string id;
    std::string name;
    std::optional<std::string> email;
    std::optional<std::string> phone;
    std::optional<std::string> company;
    // Both dates are plain text and may be absent; the type checks neither their form nor that the
    // first precedes the last.
    std::optional<std::string> first_transaction_date;
    std::optional<std::string> last_transaction_date;
    // The initialisers matter for the numbers: a default-initialised record would otherwise hold
    // indeterminate values here, whereas the strings start empty by themselves.
    double lifetime_value = 0.0;
    std::int32_t transaction_count = 0;
    std::string status;
    std::optional<std::string> metadata_json;  // stored JSON text, passed on as a string
    std::string created_at;
    std::string updated_at;
};
VANTREL_RECORD(Customer, VANTREL_FIELD(id), VANTREL_FIELD(name), VANTREL_FIELD(email), VANTREL_FIELD(phone),
               VANTREL_FIELD(company), VANTREL_FIELD(first_transaction_date), VANTREL_FIELD(last_transaction_date),
               VANTREL_FIELD(lifetime_value), VANTREL_FIELD(transaction_count), VANTREL_FIELD(status),
               VANTREL_FIELD(metadata_json), VANTREL_FIELD(created_at), VANTREL_FIELD(updated_at));

// Table `vendors`, and the page's inputs that create and change a vendor: the aggregates, the
// sync's link and the source are the program's own.
#define VANTREL_VENDOR_FIELDS(F)                                                  \
    /* field                type                        create    update   */   \
    F(id,                   std::string,                no,       id)           \
    F(vendor_name,          std::string,                same,     optional)     \
    F(vendor_type,          std::optional<std::string>, same,     optional)     \
    F(email,                std::optional<std::string>, same,     optional)     \
    F(phone,                std::optional<std::string>, same,     optional)     \
    F(address,              std::optional<std::string>, same,     optional)     \
    F(payment_terms,        std::optional<std::string>, same,     optional)     \
    F(default_account_code, std::optional<std::string>, no,       no)           \
    F(total_spend,          double,                     no,       no)           \
    F(transaction_count,    std::int32_t,               no,       no)           \
    F(outstanding_balance,  double,                     no,       no)           \
    F(xero_contact_id,      std::optional<std::string>, no,       no)           \
    F(source,               std::string,                no,       no)           \
    F(created_at,           std::string,                no,       no)           \
    F(updated_at,           std::string,                no,       no)
// The member types come from the table's second column and the member order from its rows, so a
// new vendor column is one new row there, placed where the SELECT has it.
VANTREL_TABLE_RECORD(Vendor, VANTREL_VENDOR_FIELDS);
// Takes the rows marked `same` in the create column, with the type they have in the record:
// `vendor_name` is a plain string and must be given, while `email` or `phone` may be missing. Rows
// marked `no`, such as `total_spend`, are not part of the input.
VANTREL_CREATE_INPUT(CreateVendorInput, VANTREL_VENDOR_FIELDS);
// Here `id` picks the vendor to change and the other accepted fields may be left out, even
// `vendor_name`, which creation requires. A change of phone number can therefore consist of `id`
// and `phone`.
VANTREL_UPDATE_INPUT(UpdateVendorInput, VANTREL_VENDOR_FIELDS);
// One list serves both inputs, so it names `id` although creation does not take it. Texts the page
// cannot set, such as `default_account_code`, have no entry; opening one to the page means adding
// it here as well as changing its table row. `address` has the note class, the rest the line
// class.
#define VANTREL_VENDOR_TEXT(L)                                                                      \
    L(id, kLineText) L(vendor_name, kLineText) L(vendor_type, kLineText) L(email, kLineText)       \
    L(phone, kLineText) L(address, kNoteText) L(payment_terms, kLineText)
VANTREL_TEXT_LIMITS(CreateVendorInput, VANTREL_VENDOR_TEXT);
VANTREL_TEXT_LIMITS(UpdateVendorInput, VANTREL_VENDOR_TEXT);

// Table `transactions`; the key of `type` is the column's name.
struct Transaction {
    std::string id;
    std::string date;
    std::string type;
    std::optional<std::string> category;
    // A binary floating-point amount: sums can differ in the last digits (0.1 + 0.2 is not exactly
    // 0.3), so compare totals with a tolerance.
    double amount = 0.0;
    std::optional<std::string> description;
    std::optional<std::string> customer_id;
    std::optional<std::string> job_id;
    std::optional<std::string> source_id;
    std::optional<std::string> metadata_json;
    std::optional<std::string> payment_status;
    std::optional<std::string> import_id;
    // No `updated_at` follows, unlike in Customer and Vendor, so the record cannot tell when a
    // transaction was last changed.
    std::string created_at;
};
// The seven entries from `description` to `import_id` share one type, so a SELECT with two of them
// exchanged gives no type error, just values under the wrong keys.
VANTREL_RECORD(Transaction, VANTREL_FIELD(id), VANTREL_FIELD(date), VANTREL_FIELD(type), VANTREL_FIELD(category),
               VANTREL_FIELD(amount), VANTREL_FIELD(description), VANTREL_FIELD(customer_id),
               VANTREL_FIELD(job_id), VANTREL_FIELD(source_id), VANTREL_FIELD(metadata_json),
               VANTREL_FIELD(payment_status), VANTREL_FIELD(import_id), VANTREL_FIELD(created_at));

// Table `bank_accounts`, and the page's inputs that create and change an account; the two flags
// are INTEGER 0/1 columns written as true/false. A new account may leave out its currency,
// balance and primary flag; its currency stays as created.
#define VANTREL_BANK_ACCOUNT_FIELDS(F)                                            \
    /* field                 type                        create    update   */  \
    F(id,                    std::string,                no,       id)          \
    F(account_name,          std::string,                same,     optional)    \
    F(bank_name,             std::optional<std::string>, same,     optional)    \
    F(account_number_last4,  std::optional<std::string>, same,     optional)    \
    F(account_type,          std::optional<std::string>, same,     optional)    \
    F(currency,              std::string,                optional, no)          \
    F(current_balance,       double,                     optional, optional)    \
    F(is_primary,            bool,                       optional, optional)    \
    F(is_active,             bool,                       no,       optional)    \
    F(xero_account_id,       std::optional<std::string>, no,       no)          \
    F(source,                std::string,                no,       no)          \
    F(created_at,            std::string,                no,       no)          \
    F(updated_at,            std::string,                no,       no)
VANTREL_TABLE_RECORD(BankAccount, VANTREL_BANK_ACCOUNT_FIELDS);
// `account_name` is the one field that must be given. A missing balance is distinct from 0.0 and a
// missing primary flag from false; the code that inserts the row has to settle a value, since the
// record's own members cannot be empty.
VANTREL_CREATE_INPUT(CreateBankAccountInput, VANTREL_BANK_ACCOUNT_FIELDS);
// `is_active` can be set here but not at creation, so switching an account off takes a change
// carrying `id` and `is_active` false.
VANTREL_UPDATE_INPUT(UpdateBankAccountInput, VANTREL_BANK_ACCOUNT_FIELDS);
// Covers the texts of both inputs together: `currency` matters for creation alone and `id` for a
// change alone. The balance and the flags are not text and need no entry.
#define VANTREL_BANK_ACCOUNT_TEXT(L)                                                                \
    L(id, kLineText) L(account_name, kLineText) L(bank_name, kLineText)                            \
    L(account_number_last4, kLineText) L(account_type, kLineText) L(currency, kLineText)
VANTREL_TEXT_LIMITS(CreateBankAccountInput, VANTREL_BANK_ACCOUNT_TEXT);
VANTREL_TEXT_LIMITS(UpdateBankAccountInput, VANTREL_BANK_ACCOUNT_TEXT);

// Table `data_sources`, every column.
struct DataSource {
    std::string id;
    std::string source_type;
    std::string name;
    std::string status;
    // May be absent, so readers must handle a source that has no sync time.
    std::optional<std::string> last_sync;
    std::optional<std::string> config_json;
    std::string created_at;
    std::string updated_at;
};
VANTREL_RECORD(DataSource, VANTREL_FIELD(id), VANTREL_FIELD(source_type), VANTREL_FIELD(name),
               VANTREL_FIELD(status), VANTREL_FIELD(last_sync), VANTREL_FIELD(config_json),
               VANTREL_FIELD(created_at), VANTREL_FIELD(updated_at));

// Table `health_scores`, every column.
struct HealthScore {
    std::string id;
    std::string snapshot_date;
    std::string dimension;
    // Starts at 0.0, so a score that was never filled in looks the same as a real score of zero.
    double score = 0.0;
    // Held beside the score and not derived from it here; changing one leaves the other as it was.
    std::string severity;
    std::optional<std::string> detail_json;
    std::string created_at;
};
VANTREL_RECORD(HealthScore, VANTREL_FIELD(id), VANTREL_FIELD(snapshot_date), VANTREL_FIELD(dimension),
               VANTREL_FIELD(score), VANTREL_FIELD(severity), VANTREL_FIELD(detail_json), VANTREL_FIELD(created_at));

// Table `kpi_snapshots`, every column.
struct KpiSnapshot {
    std::string id;
    std::string snapshot_date;
    std::string period_type;
    // A record holds one named figure, so several figures for the same date and period take
    // several records.
    std::string kpi_name;
    double kpi_value = 0.0;
    std::optional<std::string> kpi_category;
    std::optional<std::string> metadata_json;
    std::string created_at;
};
// `kpi_value` is the fifth entry, after four texts; the SELECT must keep the number in that place.
VANTREL_RECORD(KpiSnapshot, VANTREL_FIELD(id), VANTREL_FIELD(snapshot_date), VANTREL_FIELD(period_type),
               VANTREL_FIELD(kpi_name), VANTREL_FIELD(kpi_value), VANTREL_FIELD(kpi_category),
               VANTREL_FIELD(metadata_json), VANTREL_FIELD(created_at));

}  // namespace vantrel
