/*
 * Writes records fetched from Xero into the local tables, updating the row that carries the
 * record's Xero id or inserting a new one. The public functions pick a form and call one writer
 * per kind of record, which runs inside `run_writer`: one database lock, one timestamp and one
 * transaction for the whole list. Writers stop at the first failed write but keep the rows before
 * it. Order between kinds matters: invoices look up customers and vendors, and payslips look up
 * employees, so those must be written first. Only the full-sync form adds a row to the sync log.
 */
#include "xero/writers.hpp"

#include <optional>
#include <utility>

#include <fmt/format.h>

#include "records/record_queries.hpp"
#include "database/connection.hpp"
#include "records/timestamp.hpp"
#include "services/clock.hpp"
#include "xero/api_client.hpp"

namespace vantrel {

namespace {

// FullSync logs its run and also writes vendor payment terms and employee dates. Entity leaves
// those columns alone and logs nothing, which is why its callers can pass an empty business id:
// the id is used for the log row only.
enum class Form { FullSync, Entity };

// "now" and "today", taken once per writer run and used for every row it writes.
struct RunTime {
    // `now` must stay declared before `today`: members are initialised in declaration order, and
    // `today` is cut from the first ten characters of `now`, the YYYY-MM-DD part.
    std::string now;
    std::string today;

    explicit RunTime(const Clock& clock)
        : now(format_rfc3339_utc(clock.now())),
          today(now.substr(0, 10)) {}
};

// A writer's rows go in one transaction for speed, but each statement stands on its own: when
// one fails, SQLite undoes only that statement, and the rows written before it are committed
// as if every statement had committed by itself. IMMEDIATE takes the write lock up front, so a
// writer in another process cannot make a later statement fail on a stale snapshot; when it
// cannot be had, the statements simply commit one by one.
class WriteBatch {
public:
    explicit WriteBatch(Connection& conn) : conn_(conn) {
        // When the connection is already inside a transaction, none is begun here and `open_`
        // stays false, so finish() leaves the commit to whoever began it.
        if (conn_.autocommit()) open_ = conn_.execute_batch("BEGIN IMMEDIATE").has_value();
    }
    WriteBatch(const WriteBatch&) = delete;
    WriteBatch& operator=(const WriteBatch&) = delete;
    // Commits when a writer leaves without calling finish(); after an explicit finish() it does
    // nothing. The result is lost here, so a path that must report a failed commit calls finish()
    // itself.
    ~WriteBatch() { (void)finish(); }

    DbResult<void> finish() {
        // Clearing `open_` first makes a second call harmless. The autocommit test covers a
        // transaction that SQLite has already ended by itself after a severe error, where COMMIT
        // would fail for want of a transaction.
        if (!std::exchange(open_, false) || conn_.autocommit()) return {};
        auto committed = conn_.execute_batch("COMMIT");
        // A failed COMMIT can leave the transaction open, for example when the database is busy.
        // Rolling back keeps the shared connection from carrying it into the next user's
        // statements; the batch's rows are lost and the commit error is returned.
        if (!committed && !conn_.autocommit()) (void)conn_.execute_batch("ROLLBACK");
        return committed;
    }

private:
    Connection& conn_;
    bool open_ = false;
};

// A writer's statements, prepared once per run and reused for every record.
struct Prepared {
    // Exactly one of the two is set by the constructor. A failed preparation is held back until
    // the statement is first run, so a writer given an empty list still succeeds.
    std::optional<Statement> statement;
    std::optional<DbError> error;

    Prepared(const Connection& conn, std::string_view sql) {
        auto st = conn.prepare(sql);
        if (st)
            statement = std::move(*st);
        else
            error = std::move(st.error());
    }

    // Runs the statement for its changes; a statement that could not be prepared fails with
    // the preparation's error.
    template <class... Args>
    DbResult<void> run(const Args&... args) {
        // The error is copied, not moved, so a later run reports it too.
        if (!statement) return std::unexpected(*error);
        auto r = statement->execute(args...);
        if (!r) return std::unexpected(std::move(r.error()));
        return {};
    }

    // The upsert's existence check: a failing COUNT counts as no row.
    template <class... Args>
    bool count_positive(const Args&... args) {
        // A false answer sends the record to the insert, so a failed check surfaces, if at all, as
        // that insert's error.
        if (!statement) return false;
        auto count = statement->query_row([](Row& r) { return r.try_get<std::int64_t>(0); }, args...);
        return count && *count > 0;
    }

    // The first row's id, or none when no row matches or the query fails.
    std::optional<std::string> first_id(std::string_view xero_id) {
        // An unknown id and a failed query look alike to the caller: invoices are then stored
        // without a link and payslips are left out.
        if (!statement) return std::nullopt;
        auto id = statement->query_optional([](Row& r) { return r.try_get<std::string>(0); }, xero_id);
        if (!id) return std::nullopt;
        return *id;
    }
};

// The failure a writer stops with: the rows before it are kept, and no sync log row follows.
std::string stop_with(WriteBatch& batch, const DbError& e) {
    (void)batch.finish();
    // The text is that of the statement that failed; a failed commit just before it is not
    // reported.
    return database_error(e);
}

// The completed row of one full-sync writer; its own failure is ignored.
void log_sync(const Connection& conn, std::string_view business_id, std::string_view entity_type,
              std::uint32_t records_synced, const RunTime& t) {
    (void)conn.execute(
        "INSERT INTO xero_sync_log (business_id, entity_type, sync_status, records_synced, started_at, "
        "completed_at) VALUES (?1, ?2, 'completed', ?3, ?4, ?4)",
        business_id, entity_type, records_synced, t.now);
}

// Runs `body(conn, batch, time)` under one lock acquisition, then (full-sync form) logs the
// count, then commits.
template <class Count, class Body>
std::expected<Count, std::string> run_writer(DatabaseConnection& db, const Clock& clock, Form form,
                                             std::string_view business_id, std::string_view entity_type,
                                             Body&& body) {
    // The lock is held until every row, the log row and the commit are done. `batch` is declared
    // after `guard` and so destroyed before it, which keeps even a commit from the destructor
    // under the lock.
    auto guard = db.lock();
    if (!guard) return std::unexpected(database_lock_error(guard.error()));
    Connection& conn = guard->connection();
    // Taken after the lock, so the stamp tells when writing began and not when the wait for the
    // lock did.
    const RunTime t(clock);
    WriteBatch batch(conn);
    // A failing body has already ended the batch through stop_with, so the early return below
    // needs no commit of its own.
    std::expected<Count, std::string> count = body(conn, batch, t);
    if (!count) return count;
    if (form == Form::FullSync) {
        std::uint32_t total;
        // Invoices are counted as sales and bills apart, but the log has one number per run, so
        // their total is logged.
        if constexpr (std::same_as<Count, XeroInvoiceCounts>)
            total = count->total();
        else
            total = *count;
        // Written before the commit, so when a transaction is open the log row and the records it
        // counts are kept or lost together.
        log_sync(conn, business_id, entity_type, total, t);
    }
    // A failed commit undoes the batch, so an error is returned in place of the count even though
    // each statement had succeeded.
    if (auto committed = batch.finish(); !committed) return std::unexpected(database_error(committed.error()));
    return count;
}

// ---- contacts ------------------------------------------------------------------------------

std::optional<std::string> default_phone(const XeroContact& c) {
    // The first entry of type DEFAULT decides, even when it carries no number. Phones of other
    // types are not used as a substitute.
    if (!c.phones) return std::nullopt;
    for (const XeroPhone& p : *c.phones) {
        if (p.phone_type == "DEFAULT") return p.phone_number;
    }
    return std::nullopt;
}

// Only the day figure of the bill terms is used: a day of 30 gives "30 days". A contact without
// bill terms gives none, and a full sync then clears the vendor's stored terms.
std::optional<std::string> bills_terms(const XeroContact& c) {
    if (!c.payment_terms || !c.payment_terms->bills) return std::nullopt;
    return fmt::format("{} days", c.payment_terms->bills->day.value_or(0));
}

// A contact may be a customer, a supplier, both or neither, and the count is of rows written, not
// contacts. Ten contacts of which five are customers only, three are both and two are neither give
// 5 + 3 × 2 = 11.
std::expected<std::uint32_t, std::string> write_contacts(DatabaseConnection& db, const std::vector<XeroContact>& contacts,
                                                         Form form, std::string_view business_id,
                                                         const Clock& clock) {
    return run_writer<std::uint32_t>(
        db, clock, form, business_id, "contacts",
        [&](Connection& conn, WriteBatch& batch, const RunTime& t) -> std::expected<std::uint32_t, std::string> {
            const bool full = form == Form::FullSync;
            // Rows are matched by Xero contact id alone, so a customer entered by hand under the
            // same name is not touched and the contact gets a row of its own.
            Prepared customer_count(conn, "SELECT COUNT(*) FROM customers WHERE xero_contact_id = ?1");
            // Leaves status, lifetime value and transaction count alone; they are set at insert
            // only, so values they gained since survive a later sync.
            Prepared customer_update(conn,
                                     "UPDATE customers SET name = ?1, email = ?2, phone = ?3, source = 'xero', "
                                     "updated_at = ?4 WHERE xero_contact_id = ?5");
            Prepared customer_insert(conn,
                                     "INSERT INTO customers (id, name, email, phone, xero_contact_id, source, status, "
                                     "lifetime_value, transaction_count, created_at, updated_at) VALUES (?1, ?2, ?3, "
                                     "?4, ?5, 'xero', 'active', 0, 0, ?6, ?6)");
            Prepared vendor_count(conn, "SELECT COUNT(*) FROM vendors WHERE xero_contact_id = ?1");
            // The entity form omits payment_terms, so terms stored by an earlier full sync stay.
            // The parameters after `phone` are numbered differently in the two texts, and the
            // calls below must match the form.
            Prepared vendor_update(
                conn, full ? "UPDATE vendors SET vendor_name = ?1, email = ?2, phone = ?3, payment_terms = ?4, "
                             "source = 'xero', updated_at = ?5 WHERE xero_contact_id = ?6"
                           : "UPDATE vendors SET vendor_name = ?1, email = ?2, phone = ?3, source = 'xero', "
                             "updated_at = ?4 WHERE xero_contact_id = ?5");
            Prepared vendor_insert(
                conn, full ? "INSERT INTO vendors (id, vendor_name, email, phone, payment_terms, xero_contact_id, "
                             "source, total_spend, transaction_count, outstanding_balance, created_at, updated_at) "
                             "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'xero', 0, 0, 0, ?7, ?7)"
                           : "INSERT INTO vendors (id, vendor_name, email, phone, xero_contact_id, source, "
                             "total_spend, transaction_count, outstanding_balance, created_at, updated_at) VALUES "
                             "(?1, ?2, ?3, ?4, ?5, 'xero', 0, 0, 0, ?6, ?7)");

            std::uint32_t count = 0;
            for (const XeroContact& c : contacts) {
                const std::string name = c.name.value_or("Unknown");
                const std::optional<std::string>& email = c.email_address;
                const std::optional<std::string> phone = default_phone(c);
                const std::string& xero_id = c.contact_id;

                // An absent flag counts as false. A contact that stops being a customer is no
                // longer updated, but its existing row is not deleted.
                if (c.is_customer.value_or(false)) {
                    auto written = customer_count.count_positive(xero_id)
                                       ? customer_update.run(name, email, phone, t.now, xero_id)
                                       : customer_insert.run(new_record_id(), name, email, phone, xero_id, t.now);
                    if (!written) return std::unexpected(stop_with(batch, written.error()));
                    ++count;
                }
                // Not an else branch: a contact that is both gets a row in each table, with the
                // same Xero id. The invoice writer relies on this to find a customer for its sales
                // and a vendor for its bills.
                if (c.is_supplier.value_or(false)) {
                    DbResult<void> written;
                    if (full) {
                        const std::optional<std::string> terms = bills_terms(c);
                        written = vendor_count.count_positive(xero_id)
                                      ? vendor_update.run(name, email, phone, terms, t.now, xero_id)
                                      : vendor_insert.run(new_record_id(), name, email, phone, terms, xero_id, t.now);
                    } else {
                        written = vendor_count.count_positive(xero_id)
                                      ? vendor_update.run(name, email, phone, t.now, xero_id)
                                      : vendor_insert.run(new_record_id(), name, email, phone, xero_id, t.now, t.now);
                    }
                    if (!written) return std::unexpected(stop_with(batch, written.error()));
                    ++count;
                }
            }
            return count;
        });
}

// ---- invoices ------------------------------------------------------------------------------

std::expected<XeroInvoiceCounts, std::string> write_invoices(DatabaseConnection& db,
                                                             const std::vector<XeroInvoice>& invoices, Form form,
                                                             std::string_view business_id, const Clock& clock) {
    // Sales and bills share the `transactions` table, told apart by type and category. Each
    // invoice is matched by its Xero invoice id, so fetching the same one again updates its row
    // instead of adding another.
    return run_writer<XeroInvoiceCounts>(
        db, clock, form, business_id, "invoices",
        [&](Connection& conn, WriteBatch& batch, const RunTime& t) -> std::expected<XeroInvoiceCounts, std::string> {
            // These find only contacts already stored. An invoice written before its contact has
            // no link, and gets one when it is written again after the contact.
            Prepared customer_of(conn, "SELECT id FROM customers WHERE xero_contact_id = ?1");
            Prepared vendor_of(conn, "SELECT id FROM vendors WHERE xero_contact_id = ?1");
            Prepared existing(conn, "SELECT COUNT(*) FROM transactions WHERE xero_invoice_id = ?1");
            // Type, category and creation time are not updated: they stay as the insert set them.
            Prepared update(conn,
                            "UPDATE transactions SET amount = ?1, date = ?2, description = ?3, payment_status = ?4, "
                            "customer_id = ?5, vendor_id = ?6 WHERE xero_invoice_id = ?7");
            Prepared insert(conn,
                            "INSERT INTO transactions (id, date, type, category, amount, description, customer_id, "
                            "vendor_id, xero_invoice_id, payment_status, source, created_at) VALUES (?1, ?2, ?3, ?4, "
                            "?5, ?6, ?7, ?8, ?9, ?10, 'xero', ?11)");

            XeroInvoiceCounts counts;
            for (const XeroInvoice& inv : invoices) {
                // ACCREC is a sale and ACCPAY a bill. Anything else is skipped and not counted, so
                // three ACCREC, two ACCPAY and one of another type give 3 sales and 2 bills.
                const bool sale = inv.type == "ACCREC";
                if (!sale && inv.type != "ACCPAY") continue;

                std::string description;
                // Number 0042 gives "Invoice 0042" for a sale and "Bill 0042" for a bill. The two
                // forms differ only in the text used when there is no number.
                if (inv.invoice_number)
                    description = fmt::format("{} {}", sale ? "Invoice" : "Bill", *inv.invoice_number);
                else if (form == Form::FullSync)
                    description = sale ? "Xero Invoice" : "Xero Bill";
                else
                    description = sale ? "Invoice ?" : "Bill ?";
                const std::string date = inv.date ? xero_date_to_ymd(*inv.date) : t.today;
                // The amount is stored as Xero gives it and is not negated for bills; the
                // direction is in the row's type, "income" or "expense".
                const double amount = inv.total.value_or(0.0);
                // The status is kept in Xero's own words and nothing is filtered by it, so a
                // voided invoice stays in the table with that status. Readers that add up amounts
                // have to look at it.
                const std::string status = inv.status.value_or("UNKNOWN");

                std::optional<std::string> contact_row;
                // A sale's contact is looked up among customers and a bill's among vendors, since
                // one contact id may be in both tables.
                if (inv.contact) contact_row = (sale ? customer_of : vendor_of).first_id(inv.contact->contact_id);
                // At most one of the two links is set. The other is written as none, and an update
                // also clears a stored link whose contact is no longer found.
                const std::optional<std::string> customer_id = sale ? contact_row : std::nullopt;
                const std::optional<std::string> vendor_id = sale ? std::nullopt : contact_row;

                auto written = existing.count_positive(inv.invoice_id)
                                   ? update.run(amount, date, description, status, customer_id, vendor_id,
                                                inv.invoice_id)
                                   : insert.run(new_record_id(), date, sale ? "income" : "expense",
                                                sale ? "sales" : "bills", amount, description, customer_id,
                                                vendor_id, inv.invoice_id, status, t.now);
                if (!written) return std::unexpected(stop_with(batch, written.error()));
                ++(sale ? counts.sales_invoices : counts.bills);
            }
            return counts;
        });
}

// ---- employees -----------------------------------------------------------------------------

std::optional<double> template_rate(const XeroPayrollEmployee& e) {
    // Only the first earnings line is used, so further lines such as overtime do not affect the
    // rate. No template, no lines or a first line without a rate all give none, and none is
    // written over a stored pay rate. complete_xero_pay_templates fills such gaps and so has to
    // run before the writer.
    if (!e.pay_template || !e.pay_template->earnings_lines || e.pay_template->earnings_lines->empty())
        return std::nullopt;
    return e.pay_template->earnings_lines->front().rate_per_unit;
}

// An absent date stays absent: an employee still at work must not get an end date, so the run's
// own day is no substitute here, unlike for invoices and pay runs.
std::optional<std::string> ymd_of(const std::optional<std::string>& xero_date) {
    if (!xero_date) return std::nullopt;
    return xero_date_to_ymd(*xero_date);
}

std::expected<std::uint32_t, std::string> write_employees(DatabaseConnection& db,
                                                          const std::vector<XeroPayrollEmployee>& employees,
                                                          Form form, std::string_view business_id,
                                                          const Clock& clock) {
    return run_writer<std::uint32_t>(
        db, clock, form, business_id, "employees",
        [&](Connection& conn, WriteBatch& batch, const RunTime& t) -> std::expected<std::uint32_t, std::string> {
            // Chosen once for the run: it selects both the SQL and, further down, the argument
            // list, which have to agree in order and number.
            const bool full = form == Form::FullSync;
            Prepared existing(conn, "SELECT COUNT(*) FROM employees WHERE xero_employee_id = ?1");
            // The entity form leaves start_date and end_date out, so the dates a full sync stored
            // are not lost.
            Prepared update(
                conn, full ? "UPDATE employees SET first_name = ?1, last_name = ?2, email = ?3, phone = ?4, "
                             "position = ?5, start_date = ?6, end_date = ?7, status = ?8, pay_rate = ?9, "
                             "award_level = ?10, source = 'xero', updated_at = ?11 WHERE xero_employee_id = ?12"
                           : "UPDATE employees SET first_name = ?1, last_name = ?2, email = ?3, phone = ?4, "
                             "position = ?5, status = ?6, pay_rate = ?7, award_level = ?8, source = 'xero', "
                             "updated_at = ?9 WHERE xero_employee_id = ?10");
            // pay_frequency is set to 'hourly' at insert and is not among the updated columns, so
            // a later change to it survives.
            Prepared insert(
                conn, full ? "INSERT INTO employees (id, first_name, last_name, email, phone, position, start_date, "
                             "end_date, status, pay_rate, award_level, pay_frequency, xero_employee_id, source, "
                             "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, "
                             "'hourly', ?12, 'xero', ?13, ?13)"
                           : "INSERT INTO employees (id, first_name, last_name, email, phone, position, status, "
                             "pay_rate, pay_frequency, award_level, xero_employee_id, source, created_at, "
                             "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 'hourly', ?9, ?10, 'xero', ?11, "
                             "?12)");

            std::uint32_t count = 0;
            for (const XeroPayrollEmployee& e : employees) {
                const std::string first_name = e.first_name.value_or("Unknown");
                const std::string last_name = e.last_name.value_or("");
                // The mobile number is used only when no phone is given at all. A phone that is
                // present but empty still counts as given.
                const std::optional<std::string> phone = e.phone ? e.phone : e.mobile;
                // Any status other than TERMINATED, an absent one included, counts as active.
                const std::string status = e.status == "TERMINATED" ? "terminated" : "active";
                const std::optional<double> pay_rate = template_rate(e);
                const bool stored = existing.count_positive(e.employee_id);

                DbResult<void> written;
                if (full) {
                    // Converted in this branch only, as the entity statements have no place for
                    // the dates.
                    const auto start_date = ymd_of(e.start_date);
                    const auto end_date = ymd_of(e.termination_date);
                    written = stored ? update.run(first_name, last_name, e.email, phone, e.job_title, start_date,
                                                  end_date, status, pay_rate, e.classification, t.now, e.employee_id)
                                     : insert.run(new_record_id(), first_name, last_name, e.email, phone, e.job_title,
                                                  start_date, end_date, status, pay_rate, e.classification,
                                                  e.employee_id, t.now);
                } else {
                    written = stored ? update.run(first_name, last_name, e.email, phone, e.job_title, status,
                                                  pay_rate, e.classification, t.now, e.employee_id)
                                     : insert.run(new_record_id(), first_name, last_name, e.email, phone, e.job_title,
                                                  status, pay_rate, e.classification, e.employee_id, t.now, t.now);
                }
                if (!written) return std::unexpected(stop_with(batch, written.error()));
                ++count;
            }
            return count;
        });
}

// ---- pay runs ------------------------------------------------------------------------------

// The run's own figure when it has one above 0, else the payslips' sum.
double run_total(const OptNumber& run_value, const std::optional<std::vector<XeroPayslip>>& payslips,
                 OptNumber XeroPayslip::*field) {
    // A figure of 0 or below counts as not given. With wages of 0 and payslips of 1200 and 800 the
    // result is 2000; with wages of 1900 it is 1900 and the payslips are not looked at.
    if (run_value && *run_value > 0) return *run_value;
    double sum = 0;
    if (payslips) {
        // `field` names the payslip member to add up, so one function serves all five totals. A
        // payslip lacking that figure adds 0.
        for (const XeroPayslip& p : *payslips) sum += (p.*field).value_or(0.0);
    }
    return sum;
}

// Runs with no totals of their own (0 wages) take them from their line items.
constexpr std::string_view kFillRunTotals =
    "UPDATE payroll_runs SET "
    "total_gross_wages = COALESCE((SELECT SUM(gross_wages) FROM payroll_line_items "
    "WHERE payroll_run_id = payroll_runs.id), 0), "
    "total_tax_withheld = COALESCE((SELECT SUM(tax_withheld) FROM payroll_line_items "
    "WHERE payroll_run_id = payroll_runs.id), 0), "
    "total_super = COALESCE((SELECT SUM(super_contribution) FROM payroll_line_items "
    "WHERE payroll_run_id = payroll_runs.id), 0), "
    "total_deductions = COALESCE((SELECT SUM(other_deductions) FROM payroll_line_items "
    "WHERE payroll_run_id = payroll_runs.id), 0) "
    "WHERE source = 'xero' AND total_gross_wages = 0 "
    "AND EXISTS (SELECT 1 FROM payroll_line_items WHERE payroll_run_id = payroll_runs.id)";

// Has no entity form, so each successful run is logged. After the last pay run it applies
// kFillRunTotals to the whole table, earlier syncs' rows included. That matters when Xero lists a
// stored run again with no totals and no payslips: the update sets its wages to 0, and the
// statement then takes gross, tax, super and deductions from the line items stored before. A
// failure of that statement does not fail the writer.
std::expected<std::uint32_t, std::string> write_pay_runs(DatabaseConnection& db, const std::vector<XeroPayRun>& runs,
                                                         std::string_view business_id, const Clock& clock) {
    return run_writer<std::uint32_t>(
        db, clock, Form::FullSync, business_id, "payroll_runs",
        [&](Connection& conn, WriteBatch& batch, const RunTime& t) -> std::expected<std::uint32_t, std::string> {
            Prepared existing(conn, "SELECT COUNT(*) FROM payroll_runs WHERE xero_payrun_id = ?1");
            Prepared update(conn,
                            "UPDATE payroll_runs SET pay_period_start = ?1, pay_period_end = ?2, payment_date = ?3, "
                            "status = ?4, total_gross_wages = ?5, total_tax_withheld = ?6, total_super = ?7, "
                            "total_deductions = ?8, total_net_pay = ?9, source = 'xero', updated_at = ?10 "
                            "WHERE xero_payrun_id = ?11");
            Prepared insert(conn,
                            "INSERT INTO payroll_runs (id, pay_period_start, pay_period_end, payment_date, status, "
                            "total_gross_wages, total_tax_withheld, total_super, total_deductions, total_net_pay, "
                            "xero_payrun_id, source, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, "
                            "?9, ?10, ?11, 'xero', ?12, ?12)");
            // Payslips name employees by Xero id while line items need the local id, so employees
            // have to be written before pay runs.
            Prepared employee_of(conn, "SELECT id FROM employees WHERE xero_employee_id = ?1");
            Prepared item_insert(conn,
                                 "INSERT INTO payroll_line_items (id, payroll_run_id, employee_id, gross_wages, "
                                 "tax_withheld, super_contribution, other_deductions, net_pay, created_at) VALUES "
                                 "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");

            // A pay run without a date gets the day of this sync.
            const auto day_or_today = [&](const OptText& xero_date) {
                return xero_date ? xero_date_to_ymd(*xero_date) : t.today;
            };

            std::uint32_t count = 0;
            for (const XeroPayRun& run : runs) {
                const std::string start = day_or_today(run.pay_run_period_start_date);
                const std::string end = day_or_today(run.pay_run_period_end_date);
                const std::string paid = day_or_today(run.payment_date);
                // Only a POSTED run is completed; any other status, or none, is stored as draft.
                const std::string status = run.pay_run_status == "POSTED" ? "completed" : "draft";
                // Each of the five totals makes its own choice, so a run may keep Xero's wages
                // while its tax is summed from the payslips. Payslips of employees not stored here
                // still count in these sums, though they get no line item.
                const double gross = run_total(run.wages, run.payslips, &XeroPayslip::gross_earnings);
                const double tax = run_total(run.tax, run.payslips, &XeroPayslip::tax);
                const double super = run_total(run.super, run.payslips, &XeroPayslip::super);
                const double deductions = run_total(run.deductions, run.payslips, &XeroPayslip::deductions);
                const double net = run_total(run.net_pay, run.payslips, &XeroPayslip::net_pay);

                // A stored run has only its own columns updated. Its line items were written with
                // the insert, and adding them again would double what is summed from them.
                if (existing.count_positive(run.pay_run_id)) {
                    auto written = update.run(start, end, paid, status, gross, tax, super, deductions, net, t.now,
                                              run.pay_run_id);
                    if (!written) return std::unexpected(stop_with(batch, written.error()));
                } else {
                    // Kept in a variable because the line items below refer to the run by this id.
                    const std::string run_id = new_record_id();
                    auto written = insert.run(run_id, start, end, paid, status, gross, tax, super, deductions, net,
                                              run.pay_run_id, t.now);
                    if (!written) return std::unexpected(stop_with(batch, written.error()));
                    // A named empty list lets both arms of the conditional be lvalues of one type,
                    // so the loop walks the payslips in place instead of copying them.
                    static const std::vector<XeroPayslip> kNone;
                    for (const XeroPayslip& slip : run.payslips ? *run.payslips : kNone) {
                        // A payslip without an employee id, or with one that matches no stored
                        // employee, is left out without an error, and the rest of the run goes on.
                        if (!slip.employee_id) continue;
                        const auto employee_id = employee_of.first_id(*slip.employee_id);
                        if (!employee_id) continue;
                        auto item = item_insert.run(new_record_id(), run_id, *employee_id,
                                                    slip.gross_earnings.value_or(0.0), slip.tax.value_or(0.0),
                                                    slip.super.value_or(0.0), slip.deductions.value_or(0.0),
                                                    slip.net_pay.value_or(0.0), t.now);
                        if (!item) return std::unexpected(stop_with(batch, item.error()));
                    }
                }
                // Counts pay runs, whether inserted or updated; line items are not counted.
                ++count;
            }
            (void)conn.execute(kFillRunTotals);
            return count;
        });
}

// ---- bank accounts -------------------------------------------------------------------------

// The last four characters (UTF-8 code points, so a character is never cut in half).
std::string last_four(const std::string& text) {
    // Walks back from the end one character at a time: "12345678" stops at position 4 and gives
    // "5678". Text of fewer than four characters is returned whole, and empty text stays empty.
    std::size_t pos = text.size();
    for (int chars = 0; chars < 4 && pos > 0; ++chars) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so the step goes on to the
        // character's first byte. The pos > 0 test ends it at the start of the text even when no
        // first byte is found.
        do {
            --pos;
        } while (pos > 0 && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80);
    }
    return text.substr(pos);
}

std::expected<std::uint32_t, std::string> write_bank_accounts(DatabaseConnection& db,
                                                              const std::vector<XeroAccount>& accounts, Form form,
                                                              std::string_view business_id,
                                                              const XeroBankBalances& balances, const Clock& clock) {
    // Filtered before the lock is taken. Positions in the loop below refer to this list, so
    // "first" means the first usable bank account, not the first account Xero listed.
    const std::vector<XeroAccount> candidates = xero_bank_accounts(accounts);
    return run_writer<std::uint32_t>(
        db, clock, form, business_id, "bank_accounts",
        [&](Connection& conn, WriteBatch& batch, const RunTime& t) -> std::expected<std::uint32_t, std::string> {
            Prepared primary_count(conn, "SELECT COUNT(*) FROM bank_accounts WHERE is_primary = 1");
            // Asked once, before any row is written, so the answer describes the table as the run
            // found it.
            const bool primary_exists = primary_count.count_positive();
            Prepared existing(conn, "SELECT COUNT(*) FROM bank_accounts WHERE xero_account_id = ?1");
            // is_primary and is_active are not updated, so a choice made after the insert is kept.
            Prepared update(conn,
                            "UPDATE bank_accounts SET account_name = ?1, account_number_last4 = ?2, "
                            "account_type = ?3, currency = ?4, current_balance = ?5, source = 'xero', "
                            "updated_at = ?6 WHERE xero_account_id = ?7");
            Prepared insert(conn,
                            "INSERT INTO bank_accounts (id, account_name, account_number_last4, account_type, "
                            "currency, current_balance, is_primary, is_active, xero_account_id, source, created_at, "
                            "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 1, ?8, 'xero', ?9, ?9)");

            std::uint32_t count = 0;
            for (std::size_t position = 0; position < candidates.size(); ++position) {
                const XeroAccount& a = candidates[position];
                const std::string name = a.name.value_or("Bank Account");
                std::optional<std::string> last4;
                // Separators are removed first so that they do not use up places: "12-34 56-78"
                // becomes "12345678" and gives "5678". Only these characters of the number are
                // stored; without a number the column is none.
                if (a.bank_account_number) last4 = last_four(strip_account_number(*a.bank_account_number));
                const std::string type = a.bank_account_type.value_or("BANK");
                const std::string currency = a.currency_code.value_or("AUD");
                // An account missing from `balances` is written with 0, and an update puts that
                // over the stored balance, so the caller has to supply the balances it wants kept.
                const auto balance = balances.find(a.account_id);
                const double current = balance == balances.end() ? 0.0 : balance->second;

                DbResult<void> written;
                if (existing.count_positive(a.account_id)) {
                    written = update.run(name, last4, type, currency, current, t.now, a.account_id);
                } else {
                    // Only the first candidate can become primary, and only when it is new and the
                    // table had no primary. Three new accounts in an empty table get 1, 0 and 0;
                    // if the first is already stored, the new ones after it all get 0.
                    const int primary = position == 0 && !primary_exists ? 1 : 0;
                    written = insert.run(new_record_id(), name, last4, type, currency, current, primary,
                                         a.account_id, t.now);
                }
                if (!written) return std::unexpected(stop_with(batch, written.error()));
                ++count;
            }
            return count;
        });
}

}  // namespace

// ---- full-sync form ------------------------------------------------------------------------

std::expected<std::uint32_t, std::string> sync_xero_contacts(DatabaseConnection& db,
                                                             const std::vector<XeroContact>& contacts,
                                                             std::string_view business_id, const Clock& clock) {
    return write_contacts(db, contacts, Form::FullSync, business_id, clock);
}

std::expected<XeroInvoiceCounts, std::string> sync_xero_invoices(DatabaseConnection& db,
                                                                 const std::vector<XeroInvoice>& invoices,
                                                                 std::string_view business_id, const Clock& clock) {
    return write_invoices(db, invoices, Form::FullSync, business_id, clock);
}

std::expected<std::uint32_t, std::string> sync_xero_employees(DatabaseConnection& db,
                                                              const std::vector<XeroPayrollEmployee>& employees,
                                                              std::string_view business_id, const Clock& clock) {
    return write_employees(db, employees, Form::FullSync, business_id, clock);
}

std::expected<std::uint32_t, std::string> sync_xero_pay_runs(DatabaseConnection& db,
                                                             const std::vector<XeroPayRun>& pay_runs,
                                                             std::string_view business_id, const Clock& clock) {
    return write_pay_runs(db, pay_runs, business_id, clock);
}

std::expected<std::uint32_t, std::string> sync_xero_bank_accounts(DatabaseConnection& db,
                                                                  const std::vector<XeroAccount>& accounts,
                                                                  std::string_view business_id,
                                                                  const XeroBankBalances& balances,
                                                                  const Clock& clock) {
    return write_bank_accounts(db, accounts, Form::FullSync, business_id, balances, clock);
}

// ---- entity form ---------------------------------------------------------------------------

std::expected<std::uint32_t, std::string> sync_xero_contacts_entity(DatabaseConnection& db,
                                                                    const std::vector<XeroContact>& contacts,
                                                                    const Clock& clock) {
    // The empty business id reaches no table, because the entity form writes no log row.
    return write_contacts(db, contacts, Form::Entity, {}, clock);
}

std::expected<std::uint32_t, std::string> sync_xero_invoices_entity(DatabaseConnection& db,
                                                                    const std::vector<XeroInvoice>& invoices,
                                                                    const Clock& clock) {
    // The entity form reports one number for each kind, so sales and bills are joined here; the
    // full-sync form returns them apart.
    auto counts = write_invoices(db, invoices, Form::Entity, {}, clock);
    if (!counts) return std::unexpected(std::move(counts.error()));
    return counts->total();
}

std::expected<std::uint32_t, std::string> sync_xero_employees_entity(
    DatabaseConnection& db, const std::vector<XeroPayrollEmployee>& employees, const Clock& clock) {
    return write_employees(db, employees, Form::Entity, {}, clock);
}

std::expected<std::uint32_t, std::string> sync_xero_bank_accounts_entity(DatabaseConnection& db,
                                                                         const std::vector<XeroAccount>& accounts,
                                                                         const XeroBankBalances& balances,
                                                                         const Clock& clock) {
    return write_bank_accounts(db, accounts, Form::Entity, {}, balances, clock);
}

// ---- helpers -------------------------------------------------------------------------------

std::vector<XeroAccount> xero_bank_accounts(const std::vector<XeroAccount>& accounts) {
    // An account without a status is kept, since only ARCHIVED rules one out; an account without a
    // type is dropped. Order is preserved, which the choice of the primary account depends on.
    std::vector<XeroAccount> out;
    for (const XeroAccount& a : accounts) {
        if (a.type == "BANK" && a.status != "ARCHIVED") out.push_back(a);
    }
    return out;
}

std::string strip_account_number(std::string_view text) {
    // Removes hyphens and spaces only; letters and other signs stay. The result is never longer
    // than the input, so the reserve below is enough for it.
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '-' && c != ' ') out.push_back(c);
    }
    return out;
}

}  // namespace vantrel
