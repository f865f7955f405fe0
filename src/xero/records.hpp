/*
 * Declares Xero's JSON records as plain structs and then binds their members to JSON keys through
 * RecordDecl specialisations, which read_xero_record relies on. A new field therefore needs two
 * edits, the member and its key in the declaration further down. The specialisations stand outside
 * namespace vantrel and name their types in full. The list responses are also marked at the end so
 * that a missing list is an error and not an empty page.
 */
#pragma once
// The records read from Xero's answers: tokens and organisations of the identity service, and
// the contacts, invoices, accounts and payroll records of its APIs. Each is declared once below,
// with Xero's own keys; `read_xero_record<R>` reads one strictly (net/json_record_reader.hpp).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ipc/record.hpp"
#include "net/json_record_reader.hpp"

namespace vantrel {

using OptText = std::optional<std::string>;
using OptNumber = std::optional<double>;

// ---- identity service ----------------------------------------------------------------------

struct XeroTokenResponse {
    std::string access_token;
    std::string refresh_token;
    // A lifetime in seconds, not a point in time: 1800 means half an hour from when the token was
    // issued. Whoever stores it has to add it to a clock reading.
    std::int64_t expires_in = 0;
    std::string token_type;
};

// tenant_id names the organisation and is the kind of value the sync passes with its API calls; id
// names the connection to it, and the two must not be swapped.
struct XeroTenant {
    std::string tenant_id;
    std::string tenant_name;
    OptText id;
};

// ---- contacts ------------------------------------------------------------------------------

struct XeroPhone {
    // Optional members keep a missing value apart from an empty string, a difference a plain
    // std::string could not show.
    OptText phone_type, phone_number, phone_area_code, phone_country_code;
};

struct XeroAddress {
    OptText address_type, address_line1, city, region, postal_code, country;
};

// The day means little without the type: 20 can stand for twenty days after the bill date or for
// the 20th of the following month.
struct XeroPaymentTerm {
    std::optional<std::int32_t> day;
    OptText type;
};

// The two sides are independent, since one contact can be both a supplier, under bills, and a
// customer, under sales; either may be missing.
struct XeroPaymentTerms {
    std::optional<XeroPaymentTerm> bills;
    std::optional<XeroPaymentTerm> sales;
};

struct XeroContact {
    std::string contact_id;
    OptText name, email_address, first_name, last_name;
    // Three states each: yes, no and not told. The flags do not exclude one another, so testing
    // one says nothing about the other.
    std::optional<bool> is_customer, is_supplier;
    OptText contact_status, default_currency;
    // An absent list and an empty list are different values here, so code must test the optional
    // before it walks the vector.
    std::optional<std::vector<XeroPhone>> phones;
    std::optional<std::vector<XeroAddress>> addresses;
    std::optional<XeroPaymentTerms> payment_terms;
};

// The list itself is not optional, so the struct alone cannot show that the key was missing; the
// lists_required flag at the end of the header covers that case.
struct ContactsResponse {
    std::vector<XeroContact> contacts;
};

// ---- invoices ------------------------------------------------------------------------------

struct XeroInvoiceContact {
    // An invoice names its contact by this id and perhaps a name; the full details are in the
    // XeroContact with the same contact_id.
    std::string contact_id;
    OptText name;
};

// Each member is optional because a line may carry only a description, with no quantity or amount.
// A missing amount should not be mistaken for a stated zero.
struct XeroLineItem {
    OptText description;
    OptNumber quantity, unit_amount, line_amount;
    OptText account_code, tax_type;
};

// Sales invoices and supplier bills share this record and arrive in the same list; type tells them
// apart, and the sync counts them separately.
struct XeroInvoice {
    std::string invoice_id;
    OptText invoice_number, type, status;
    // Amounts are binary doubles, so sums are not exact: 0.1 + 0.2 does not compare equal to 0.3.
    // Compare totals with a tolerance or round them first.
    OptNumber total, amount_due, amount_paid, sub_total, total_tax;
    // Dates are kept as text just as they were sent; nothing in the record checks or converts
    // them.
    OptText date, due_date, currency_code;
    std::optional<XeroInvoiceContact> contact;
    std::optional<std::vector<XeroLineItem>> line_items;
};

struct InvoicesResponse {
    std::vector<XeroInvoice> invoices;
};

// ---- accounts ------------------------------------------------------------------------------

struct XeroAccount {
    std::string account_id;
    // account_class is bound to the key Class; the member needs another name because class is a
    // C++ keyword.
    OptText code, name, type, status, tax_type, description, account_class, bank_account_number,
        bank_account_type, currency_code;
    std::optional<bool> enable_payments_to_account;
};

struct AccountsResponse {
    std::vector<XeroAccount> accounts;
};

// ---- payroll -------------------------------------------------------------------------------

struct XeroEarningsLine {
    OptText earnings_rate_id;
    // has_pay_rate in the sync looks at rate_per_unit of the first line in a template to decide
    // whether an employee's details must be fetched separately.
    OptNumber rate_per_unit, number_of_units, normal_number_of_units;
};

// A template can be present without its lines, and the lines can be present but empty. Code that
// wants the first rate has to rule out both before reading it.
struct XeroPayTemplate {
    std::optional<std::vector<XeroEarningsLine>> earnings_lines;
};

struct XeroPayrollEmployee {
    // Also the key for the follow-up request that fetches one employee's details when the list
    // came without a pay rate.
    std::string employee_id;
    OptText first_name, last_name, email, date_of_birth, gender, phone, mobile, start_date, termination_date,
        status, job_title, classification, ordinary_earnings_rate_id;
    // When this holds no rate on its first line, complete_xero_pay_templates replaces it with the
    // one from the employee's own record and leaves the other members as the list gave them.
    std::optional<XeroPayTemplate> pay_template;
};

struct PayrollEmployeesResponse {
    std::vector<XeroPayrollEmployee> employees;
};

// Even the two ids are optional here, unlike the id of a pay run, so a payslip has to be checked
// for employee_id before it is matched to an employee.
struct XeroPayslip {
    OptText payslip_id, employee_id, first_name, last_name;
    // super is superannuation, the Australian retirement contribution; in C++ the word is an
    // ordinary identifier.
    OptNumber gross_earnings, tax, deductions, net_pay, super;
};

// Carries totals for the whole run beside the payslips of single employees. The payslips may be
// absent while the totals are there, so neither can be assumed from the other.
struct XeroPayRun {
    std::string pay_run_id;
    OptText payroll_calendar_id, pay_run_period_start_date, pay_run_period_end_date, payment_date, pay_run_status;
    OptNumber wages, tax, deductions, super, reimbursement, net_pay;
    std::optional<std::vector<XeroPayslip>> payslips;
};

struct PayRunsResponse {
    std::vector<XeroPayRun> pay_runs;
};

// Reads one record strictly from a whole answer; the failure names what went wrong and where.
template <ipc::Record R>
std::expected<R, std::string> read_xero_record(std::string_view text) {
    // The template is instantiated where it is called, by which point the RecordDecl
    // specialisations below have been seen. A type without such a declaration has no keys to read
    // by.
    return net::read_json_record<R>(text);
}

}  // namespace vantrel

// ---- declarations: Xero's keys, in Xero's declaration order -----------------------------------

#define VANTREL_XERO_RECORD(Type, ...)                                                   \
    template <>                                                                          \
    struct vantrel::ipc::RecordDecl<vantrel::Type> {                                     \
        using R = vantrel::Type;                                                         \
        static constexpr auto value = ::vantrel::ipc::record<R>(#Type, __VA_ARGS__);     \
    }
// Works only inside VANTREL_XERO_RECORD, which supplies the alias R. For XeroPaymentTerm,
// VANTREL_KEY("Day", day) becomes ::vantrel::ipc::field("Day", &R::day), so a misspelt member
// fails to compile, whereas a misspelt key does not.
#define VANTREL_KEY(key, member) ::vantrel::ipc::field(key, &R::member)

VANTREL_XERO_RECORD(XeroTokenResponse, VANTREL_KEY("access_token", access_token),
                    VANTREL_KEY("refresh_token", refresh_token), VANTREL_KEY("expires_in", expires_in),
                    VANTREL_KEY("token_type", token_type));
// Key spelling differs by answer and has to be copied exactly: snake_case for the tokens above,
// camelCase for tenants, and capitalised words for the API records that follow.
VANTREL_XERO_RECORD(XeroTenant, VANTREL_KEY("tenantId", tenant_id), VANTREL_KEY("tenantName", tenant_name),
                    VANTREL_KEY("id", id));

VANTREL_XERO_RECORD(XeroPhone, VANTREL_KEY("PhoneType", phone_type), VANTREL_KEY("PhoneNumber", phone_number),
                    VANTREL_KEY("PhoneAreaCode", phone_area_code),
                    VANTREL_KEY("PhoneCountryCode", phone_country_code));
VANTREL_XERO_RECORD(XeroAddress, VANTREL_KEY("AddressType", address_type),
                    VANTREL_KEY("AddressLine1", address_line1), VANTREL_KEY("City", city),
                    VANTREL_KEY("Region", region), VANTREL_KEY("PostalCode", postal_code),
                    VANTREL_KEY("Country", country));
VANTREL_XERO_RECORD(XeroPaymentTerm, VANTREL_KEY("Day", day), VANTREL_KEY("Type", type));
VANTREL_XERO_RECORD(XeroPaymentTerms, VANTREL_KEY("Bills", bills), VANTREL_KEY("Sales", sales));
// Nested records such as Phones and PaymentTerms are declared before the records that hold them;
// keep that order when adding one.
VANTREL_XERO_RECORD(XeroContact, VANTREL_KEY("ContactID", contact_id), VANTREL_KEY("Name", name),
                    VANTREL_KEY("EmailAddress", email_address), VANTREL_KEY("FirstName", first_name),
                    VANTREL_KEY("LastName", last_name), VANTREL_KEY("IsCustomer", is_customer),
                    VANTREL_KEY("IsSupplier", is_supplier), VANTREL_KEY("ContactStatus", contact_status),
                    VANTREL_KEY("DefaultCurrency", default_currency), VANTREL_KEY("Phones", phones),
                    VANTREL_KEY("Addresses", addresses), VANTREL_KEY("PaymentTerms", payment_terms));
VANTREL_XERO_RECORD(ContactsResponse, VANTREL_KEY("Contacts", contacts));

VANTREL_XERO_RECORD(XeroInvoiceContact, VANTREL_KEY("ContactID", contact_id), VANTREL_KEY("Name", name));
VANTREL_XERO_RECORD(XeroLineItem, VANTREL_KEY("Description", description),
                    VANTREL_KEY("Quantity", quantity), VANTREL_KEY("UnitAmount", unit_amount),
                    VANTREL_KEY("LineAmount", line_amount), VANTREL_KEY("AccountCode", account_code),
                    VANTREL_KEY("TaxType", tax_type));
VANTREL_XERO_RECORD(XeroInvoice, VANTREL_KEY("InvoiceID", invoice_id),
                    VANTREL_KEY("InvoiceNumber", invoice_number), VANTREL_KEY("Type", type),
                    VANTREL_KEY("Status", status), VANTREL_KEY("Total", total), VANTREL_KEY("AmountDue", amount_due),
                    VANTREL_KEY("AmountPaid", amount_paid), VANTREL_KEY("SubTotal", sub_total),
                    VANTREL_KEY("TotalTax", total_tax), VANTREL_KEY("Date", date), VANTREL_KEY("DueDate", due_date),
                    VANTREL_KEY("CurrencyCode", currency_code), VANTREL_KEY("Contact", contact),
                    VANTREL_KEY("LineItems", line_items));
VANTREL_XERO_RECORD(InvoicesResponse, VANTREL_KEY("Invoices", invoices));

VANTREL_XERO_RECORD(XeroAccount, VANTREL_KEY("AccountID", account_id), VANTREL_KEY("Code", code),
                    VANTREL_KEY("Name", name), VANTREL_KEY("Type", type), VANTREL_KEY("Status", status),
                    VANTREL_KEY("TaxType", tax_type), VANTREL_KEY("Description", description),
                    VANTREL_KEY("Class", account_class), VANTREL_KEY("BankAccountNumber", bank_account_number),
                    VANTREL_KEY("BankAccountType", bank_account_type), VANTREL_KEY("CurrencyCode", currency_code),
                    VANTREL_KEY("EnablePaymentsToAccount", enable_payments_to_account));
VANTREL_XERO_RECORD(AccountsResponse, VANTREL_KEY("Accounts", accounts));

VANTREL_XERO_RECORD(XeroEarningsLine, VANTREL_KEY("EarningsRateId", earnings_rate_id),
                    VANTREL_KEY("RatePerUnit", rate_per_unit), VANTREL_KEY("NumberOfUnits", number_of_units),
                    VANTREL_KEY("NormalNumberOfUnits", normal_number_of_units));
VANTREL_XERO_RECORD(XeroPayTemplate, VANTREL_KEY("EarningsLines", earnings_lines));
VANTREL_XERO_RECORD(XeroPayrollEmployee, VANTREL_KEY("EmployeeID", employee_id),
                    VANTREL_KEY("FirstName", first_name), VANTREL_KEY("LastName", last_name),
                    VANTREL_KEY("Email", email), VANTREL_KEY("DateOfBirth", date_of_birth),
                    VANTREL_KEY("Gender", gender), VANTREL_KEY("Phone", phone), VANTREL_KEY("Mobile", mobile),
                    VANTREL_KEY("StartDate", start_date), VANTREL_KEY("TerminationDate", termination_date),
                    VANTREL_KEY("Status", status), VANTREL_KEY("JobTitle", job_title),
                    VANTREL_KEY("Classification", classification),
                    VANTREL_KEY("OrdinaryEarningsRateId", ordinary_earnings_rate_id),
                    VANTREL_KEY("PayTemplate", pay_template));
VANTREL_XERO_RECORD(PayrollEmployeesResponse, VANTREL_KEY("Employees", employees));
VANTREL_XERO_RECORD(XeroPayslip, VANTREL_KEY("PayslipID", payslip_id), VANTREL_KEY("EmployeeID", employee_id),
                    VANTREL_KEY("FirstName", first_name), VANTREL_KEY("LastName", last_name),
                    VANTREL_KEY("GrossEarnings", gross_earnings), VANTREL_KEY("Tax", tax),
                    VANTREL_KEY("Deductions", deductions), VANTREL_KEY("NetPay", net_pay), VANTREL_KEY("Super", super));
VANTREL_XERO_RECORD(XeroPayRun, VANTREL_KEY("PayRunID", pay_run_id),
                    VANTREL_KEY("PayrollCalendarID", payroll_calendar_id),
                    VANTREL_KEY("PayRunPeriodStartDate", pay_run_period_start_date),
                    VANTREL_KEY("PayRunPeriodEndDate", pay_run_period_end_date),
                    VANTREL_KEY("PaymentDate", payment_date), VANTREL_KEY("PayRunStatus", pay_run_status),
                    VANTREL_KEY("Wages", wages), VANTREL_KEY("Tax", tax), VANTREL_KEY("Deductions", deductions),
                    VANTREL_KEY("Super", super), VANTREL_KEY("Reimbursement", reimbursement),
                    VANTREL_KEY("NetPay", net_pay), VANTREL_KEY("Payslips", payslips));
VANTREL_XERO_RECORD(PayRunsResponse, VANTREL_KEY("PayRuns", pay_runs));

#undef VANTREL_KEY
#undef VANTREL_XERO_RECORD

// Xero sends a list's key on every page, an empty list included: an answer without it is no page.
template <>
inline constexpr bool vantrel::net::lists_required<vantrel::ContactsResponse> = true;
// Matters most for invoices: an answer without the list, if taken for an empty page, would count
// as a successful sync and move the watermark past invoices that were not read.
template <>
inline constexpr bool vantrel::net::lists_required<vantrel::InvoicesResponse> = true;
template <>
inline constexpr bool vantrel::net::lists_required<vantrel::AccountsResponse> = true;
// The flag belongs to one type and is not inherited or deduced, so a new list response needs a
// specialisation of its own.
template <>
inline constexpr bool vantrel::net::lists_required<vantrel::PayrollEmployeesResponse> = true;
// With the flag set, a pay run answer lacking its list is to be reported as a failure instead of
// passing for a run with nothing to sync.
template <>
inline constexpr bool vantrel::net::lists_required<vantrel::PayRunsResponse> = true;
