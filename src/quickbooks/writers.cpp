#include "quickbooks/writers.hpp"

#include <chrono>
#include <functional>
#include <utility>

#include <fmt/format.h>

#include "records/record_queries.hpp"
#include "database/connection.hpp"
#include "records/timestamp.hpp"
#include "services/clock.hpp"

namespace vantrel {

namespace {

using Count = std::expected<std::uint32_t, std::string>;

std::string now_text(const Clock& clock) {
    return format_rfc3339_utc(clock.now());
}

// What every record of one batch shares.
struct Stamp {
    std::string timestamp;  // every created_at / updated_at of the batch
    std::string today;      // its UTC date: the date of an invoice or bill without one
};

// A batch's body: writes its records, adding one to `count` per record written; the first failing
// UPDATE or INSERT ends it with that failure.
using WriteRecords = std::function<DbResult<void>(const Connection&, const Stamp&, std::uint32_t& count)>;

// The statements of one kind, prepared once per batch.
struct Upsert {
    Statement count, update, insert;

    static DbResult<Upsert> prepare(const Connection& conn, std::string_view count_sql, std::string_view update_sql,
                                    std::string_view insert_sql) {
        auto c = conn.prepare(count_sql);
        if (!c) return std::unexpected(std::move(c.error()));
        auto u = conn.prepare(update_sql);
        if (!u) return std::unexpected(std::move(u.error()));
        auto i = conn.prepare(insert_sql);
        if (!i) return std::unexpected(std::move(i.error()));
        return Upsert{std::move(*c), std::move(*u), std::move(*i)};
    }

    // A failing count query counts as "no such row": the record is inserted.
    bool exists(const std::string& key) {
        auto n = count.query_row([](Row& r) { return r.try_get<std::int64_t>(0); }, key);
        return n && *n > 0;
    }
};

std::optional<std::string> email_of(const std::optional<QboEmailAddr>& e) {
    return e ? e->address : std::nullopt;
}
std::optional<std::string> phone_of(const std::optional<QboPhone>& p) {
    return p ? p->free_form_number : std::nullopt;
}

// Runs the records once, under the lock already held. The log row, when asked for, is started
// before the first record and completed only after the last one succeeded.
DbResult<std::uint32_t> write_batch(const Connection& conn, const Clock& clock, const Stamp& stamp,
                                    std::optional<std::pair<std::string_view, std::string_view>> log,
                                    const WriteRecords& write) {
    std::optional<std::int64_t> log_id;
    if (log) log_id = start_sync_log(conn, log->first, log->second, now_text(clock));
    std::uint32_t count = 0;
    if (auto r = write(conn, stamp, count); !r) return std::unexpected(std::move(r.error()));
    if (log_id) complete_sync_log(conn, *log_id, static_cast<std::int32_t>(count), now_text(clock));
    return count;
}

// One batch: lock, stamp, write. The records run inside one SQL transaction, so a long list costs
// one commit rather than two per record. A failing record still leaves what committing each
// statement on its own would: the transaction keeps (commits) the rows before it and the
// 'started' log row. Should SQLite have rolled the transaction back by itself (a full disk, an
// I/O error), or the commit fail, the batch runs again statement by statement, so the earlier
// records are not lost with it.
Count run_batch(DatabaseConnection& db, const Clock& clock,
                std::optional<std::pair<std::string_view, std::string_view>> log, const WriteRecords& write) {
    auto guard = db.lock();
    if (!guard) return std::unexpected(database_lock_error(guard.error()));
    Connection& conn = guard->connection();
    Stamp stamp{now_text(clock), {}};
    stamp.today = stamp.timestamp.substr(0, 10);

    // IMMEDIATE takes the write lock up front, so no statement fails on a stale snapshot when
    // another process has written to the file in between.
    if (conn.autocommit() && conn.execute_batch("BEGIN IMMEDIATE")) {
        auto written = write_batch(conn, clock, stamp, log, write);
        if (!conn.autocommit() && conn.execute_batch("COMMIT")) {
            if (written) return *written;
            return std::unexpected(database_error(written.error()));
        }
        if (!conn.autocommit()) (void)conn.execute_batch("ROLLBACK");
    }
    auto written = write_batch(conn, clock, stamp, log, write);
    if (!written) return std::unexpected(database_error(written.error()));
    return *written;
}

// ---- the kinds ---------------------------------------------------------------------------------

// Customers and vendors share their rules; only the table and its columns differ.
struct PartyTable {
    std::string_view count_sql, update_sql, insert_sql;
};

constexpr PartyTable kCustomers{
    "SELECT COUNT(*) FROM customers WHERE qb_customer_id = ?1",
    "UPDATE customers SET name = ?1, email = ?2, phone = ?3, source = 'quickbooks', updated_at = ?4 "
    "WHERE qb_customer_id = ?5",
    "INSERT INTO customers (id, name, email, phone, qb_customer_id, source, status, lifetime_value, "
    "transaction_count, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, 'quickbooks', 'active', 0, 0, ?6, ?7)",
};

constexpr PartyTable kVendors{
    "SELECT COUNT(*) FROM vendors WHERE qb_vendor_id = ?1",
    "UPDATE vendors SET vendor_name = ?1, email = ?2, phone = ?3, source = 'quickbooks', updated_at = ?4 "
    "WHERE qb_vendor_id = ?5",
    "INSERT INTO vendors (id, vendor_name, email, phone, qb_vendor_id, source, total_spend, transaction_count, "
    "outstanding_balance, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, 'quickbooks', 0, 0, 0, ?6, ?7)",
};

template <class Party>
WriteRecords write_parties(const PartyTable& table, const std::vector<Party>& parties) {
    return [&table, &parties](const Connection& conn, const Stamp& stamp, std::uint32_t& count) -> DbResult<void> {
        auto st = Upsert::prepare(conn, table.count_sql, table.update_sql, table.insert_sql);
        if (!st) return std::unexpected(std::move(st.error()));
        for (const Party& p : parties) {
            const std::string name = p.display_name.value_or("Unknown");
            const auto email = email_of(p.primary_email_addr);
            const auto phone = phone_of(p.primary_phone);
            auto r = st->exists(p.id)
                         ? st->update.execute(name, email, phone, stamp.timestamp, p.id)
                         : st->insert.execute(new_record_id(), name, email, phone, p.id, stamp.timestamp,
                                              stamp.timestamp);
            if (!r) return std::unexpected(std::move(r.error()));
            ++count;
        }
        return {};
    };
}

// Invoices and bills: both become transactions keyed in `qb_invoice_id`, linked to the customer
// or vendor already written under the reference's id.
struct DocumentKind {
    std::string_view key_prefix;   // "inv_" / "bill_"
    std::string_view description;  // "Invoice" / "Bill"
    std::string_view lookup_sql;
    std::string_view update_sql;
    std::string_view insert_sql;
};

constexpr DocumentKind kInvoices{
    "inv_",
    "Invoice",
    "SELECT id FROM customers WHERE qb_customer_id = ?1",
    "UPDATE transactions SET amount = ?1, date = ?2, description = ?3, payment_status = ?4, customer_id = ?5 "
    "WHERE qb_invoice_id = ?6",
    "INSERT INTO transactions (id, date, type, category, amount, description, customer_id, qb_invoice_id, "
    "payment_status, source, created_at) VALUES (?1, ?2, 'income', 'sales', ?3, ?4, ?5, ?6, ?7, 'quickbooks', ?8)",
};

constexpr DocumentKind kBills{
    "bill_",
    "Bill",
    "SELECT id FROM vendors WHERE qb_vendor_id = ?1",
    "UPDATE transactions SET amount = ?1, date = ?2, description = ?3, payment_status = ?4, vendor_id = ?5 "
    "WHERE qb_invoice_id = ?6",
    "INSERT INTO transactions (id, date, type, category, amount, description, vendor_id, qb_invoice_id, "
    "payment_status, source, created_at) VALUES (?1, ?2, 'expense', 'bills', ?3, ?4, ?5, ?6, ?7, 'quickbooks', ?8)",
};

const std::optional<QboRef>& party_ref(const QboInvoice& i) { return i.customer_ref; }
const std::optional<QboRef>& party_ref(const QboBill& b) { return b.vendor_ref; }

template <class Document>
DbResult<void> write_documents_into(const Connection& conn, const Stamp& stamp, std::uint32_t& count,
                                    const DocumentKind& kind, const std::vector<Document>& documents) {
    auto st = Upsert::prepare(conn, "SELECT COUNT(*) FROM transactions WHERE qb_invoice_id = ?1", kind.update_sql,
                              kind.insert_sql);
    if (!st) return std::unexpected(std::move(st.error()));
    // A lookup that cannot even be prepared finds nothing, like one that fails to run.
    auto lookup = conn.prepare(kind.lookup_sql);
    for (const Document& d : documents) {
        const std::string key = fmt::format("{}{}", kind.key_prefix, d.id);
        std::optional<std::string> party;
        if (const auto& ref = party_ref(d); ref && ref->value && lookup) {
            auto found = lookup->query_optional([](Row& r) { return r.try_get<std::string>(0); }, *ref->value);
            if (found && *found) party = std::move(**found);
        }
        const std::string& date = d.txn_date ? *d.txn_date : stamp.today;
        const double amount = d.total_amt.value_or(0.0);
        const std::string description =
            d.doc_number ? fmt::format("{} {}", kind.description, *d.doc_number) : fmt::format("QBO {}", kind.description);
        const std::string_view status = d.balance && *d.balance > 0 ? "AUTHORISED" : "PAID";
        auto r = st->exists(key) ? st->update.execute(amount, date, description, status, party, key)
                                 : st->insert.execute(new_record_id(), date, amount, description, party, key, status,
                                                      stamp.timestamp);
        if (!r) return std::unexpected(std::move(r.error()));
        ++count;
    }
    return {};
}

template <class Document>
WriteRecords write_documents(const DocumentKind& kind, const std::vector<Document>& documents) {
    return [&kind, &documents](const Connection& conn, const Stamp& stamp, std::uint32_t& count) {
        return write_documents_into(conn, stamp, count, kind, documents);
    };
}

// The full sync writes the hire and release dates; the single-kind sync leaves them alone.
enum class EmployeeDates { written, left_alone };

WriteRecords write_employees(const std::vector<QboEmployee>& employees, EmployeeDates dates) {
    return [&employees, dates](const Connection& conn, const Stamp& stamp, std::uint32_t& count) -> DbResult<void> {
        const bool with_dates = dates == EmployeeDates::written;
        auto st = with_dates
                      ? Upsert::prepare(
                            conn, "SELECT COUNT(*) FROM employees WHERE qb_employee_id = ?1",
                            "UPDATE employees SET first_name = ?1, last_name = ?2, email = ?3, phone = ?4, "
                            "start_date = ?5, end_date = ?6, status = ?7, source = 'quickbooks', updated_at = ?8 "
                            "WHERE qb_employee_id = ?9",
                            "INSERT INTO employees (id, first_name, last_name, email, phone, start_date, end_date, "
                            "status, qb_employee_id, source, created_at, updated_at) "
                            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 'quickbooks', ?10, ?11)")
                      : Upsert::prepare(
                            conn, "SELECT COUNT(*) FROM employees WHERE qb_employee_id = ?1",
                            "UPDATE employees SET first_name = ?1, last_name = ?2, email = ?3, phone = ?4, "
                            "status = ?5, source = 'quickbooks', updated_at = ?6 WHERE qb_employee_id = ?7",
                            "INSERT INTO employees (id, first_name, last_name, email, phone, status, qb_employee_id, "
                            "source, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 'quickbooks', ?8, ?9)");
        if (!st) return std::unexpected(std::move(st.error()));
        for (const QboEmployee& e : employees) {
            const std::string first = e.given_name.value_or("Unknown");
            const std::string last = e.family_name.value_or("");
            const auto email = email_of(e.primary_email_addr);
            const auto phone = phone_of(e.primary_phone);
            const std::string_view status = e.active.value_or(true) ? "active" : "terminated";
            const bool exists = st->exists(e.id);
            DbResult<std::int64_t> r;
            if (with_dates) {
                r = exists ? st->update.execute(first, last, email, phone, e.hire_date, e.released_date, status,
                                                stamp.timestamp, e.id)
                           : st->insert.execute(new_record_id(), first, last, email, phone, e.hire_date,
                                                e.released_date, status, e.id, stamp.timestamp, stamp.timestamp);
            } else {
                r = exists ? st->update.execute(first, last, email, phone, status, stamp.timestamp, e.id)
                           : st->insert.execute(new_record_id(), first, last, email, phone, status, e.id,
                                                stamp.timestamp, stamp.timestamp);
            }
            if (!r) return std::unexpected(std::move(r.error()));
            ++count;
        }
        return {};
    };
}

WriteRecords write_bank_accounts(const std::vector<QboAccount>& accounts) {
    return [&accounts](const Connection& conn, const Stamp& stamp, std::uint32_t& count) -> DbResult<void> {
        // Only the batch's first record may become primary, and only when it is new and no
        // account is primary yet; a failing check counts as "none is".
        auto primaries = conn.query_value<std::int64_t>("SELECT COUNT(*) FROM bank_accounts WHERE is_primary = 1");
        const bool has_primary = primaries && *primaries >= 1;
        auto st = Upsert::prepare(
            conn, "SELECT COUNT(*) FROM bank_accounts WHERE qb_account_id = ?1",
            "UPDATE bank_accounts SET account_name = ?1, account_type = ?2, currency = ?3, current_balance = ?4, "
            "source = 'quickbooks', updated_at = ?5 WHERE qb_account_id = ?6",
            "INSERT INTO bank_accounts (id, account_name, account_type, currency, current_balance, is_primary, "
            "is_active, qb_account_id, source, created_at, updated_at) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 1, ?7, 'quickbooks', ?8, ?9)");
        if (!st) return std::unexpected(std::move(st.error()));
        for (std::size_t i = 0; i < accounts.size(); ++i) {
            const QboAccount& a = accounts[i];
            const std::string name = a.name.value_or("Bank Account");
            const std::string type = a.account_sub_type.value_or("BANK");
            const std::string currency =
                a.currency_ref && a.currency_ref->value ? *a.currency_ref->value : std::string("AUD");
            const double balance = a.current_balance.value_or(0.0);
            auto r = st->exists(a.id)
                         ? st->update.execute(name, type, currency, balance, stamp.timestamp, a.id)
                         : st->insert.execute(new_record_id(), name, type, currency, balance,
                                              std::int64_t{i == 0 && !has_primary ? 1 : 0}, a.id, stamp.timestamp,
                                              stamp.timestamp);
            if (!r) return std::unexpected(std::move(r.error()));
            ++count;
        }
        return {};
    };
}

using Log = std::optional<std::pair<std::string_view, std::string_view>>;

Log log_as(std::string_view business_id, std::string_view word) { return std::pair{business_id, word}; }

}  // namespace

// ---- sync log ----------------------------------------------------------------------------------

std::optional<std::int64_t> start_sync_log(const Connection& conn, std::string_view business_id,
                                           std::string_view entity_type, std::string_view now) {
    auto r = conn.execute(
        "INSERT INTO xero_sync_log (business_id, entity_type, sync_status, source, started_at) "
        "VALUES (?1, ?2, 'started', 'quickbooks', ?3)",
        business_id, entity_type, now);
    if (!r) return std::nullopt;
    return conn.last_insert_rowid();
}

void complete_sync_log(const Connection& conn, std::int64_t row_id, std::int32_t count, std::string_view now) {
    (void)conn.execute(
        "UPDATE xero_sync_log SET sync_status = 'completed', records_synced = ?1, completed_at = ?2 WHERE id = ?3",
        count, now, row_id);
}

// ---- full-sync form ----------------------------------------------------------------------------

Count sync_qbo_customers(DatabaseConnection& db, std::string_view business_id,
                         const std::vector<QboCustomer>& customers, const Clock& clock) {
    return run_batch(db, clock, log_as(business_id, "customers"), write_parties(kCustomers, customers));
}

Count sync_qbo_vendors(DatabaseConnection& db, std::string_view business_id, const std::vector<QboVendor>& vendors,
                       const Clock& clock) {
    return run_batch(db, clock, log_as(business_id, "vendors"), write_parties(kVendors, vendors));
}

Count sync_qbo_invoices(DatabaseConnection& db, std::string_view business_id, const std::vector<QboInvoice>& invoices,
                        const Clock& clock) {
    return run_batch(db, clock, log_as(business_id, "invoices"), write_documents(kInvoices, invoices));
}

Count sync_qbo_bills(DatabaseConnection& db, std::string_view business_id, const std::vector<QboBill>& bills,
                     const Clock& clock) {
    return run_batch(db, clock, log_as(business_id, "bills"), write_documents(kBills, bills));
}

Count sync_qbo_employees(DatabaseConnection& db, std::string_view business_id,
                         const std::vector<QboEmployee>& employees, const Clock& clock) {
    return run_batch(db, clock, log_as(business_id, "employees"), write_employees(employees, EmployeeDates::written));
}

Count sync_qbo_bank_accounts(DatabaseConnection& db, std::string_view business_id,
                             const std::vector<QboAccount>& accounts, const Clock& clock) {
    return run_batch(db, clock, log_as(business_id, "bank_accounts"), write_bank_accounts(accounts));
}

// ---- entity form -------------------------------------------------------------------------------

Count sync_qbo_customers(DatabaseConnection& db, const std::vector<QboCustomer>& customers, const Clock& clock) {
    return run_batch(db, clock, std::nullopt, write_parties(kCustomers, customers));
}

Count sync_qbo_vendors(DatabaseConnection& db, const std::vector<QboVendor>& vendors, const Clock& clock) {
    return run_batch(db, clock, std::nullopt, write_parties(kVendors, vendors));
}

Count sync_qbo_transactions(DatabaseConnection& db, const std::vector<QboInvoice>& invoices,
                            const std::vector<QboBill>& bills, const Clock& clock) {
    return run_batch(db, clock, std::nullopt,
                     [&](const Connection& conn, const Stamp& stamp, std::uint32_t& count) -> DbResult<void> {
                         if (auto r = write_documents_into(conn, stamp, count, kInvoices, invoices); !r) return r;
                         return write_documents_into(conn, stamp, count, kBills, bills);
                     });
}

Count sync_qbo_employees(DatabaseConnection& db, const std::vector<QboEmployee>& employees, const Clock& clock) {
    return run_batch(db, clock, std::nullopt, write_employees(employees, EmployeeDates::left_alone));
}

Count sync_qbo_bank_accounts(DatabaseConnection& db, const std::vector<QboAccount>& accounts, const Clock& clock) {
    return run_batch(db, clock, std::nullopt, write_bank_accounts(accounts));
}

}  // namespace vantrel
