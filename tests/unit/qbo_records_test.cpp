// Reading QuickBooks answer pages into records: members the records do not name are skipped,
// optional fields are none when absent or null, and every wrong type, duplicate or missing id
// fails the whole page.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "quickbooks/records.hpp"

namespace vantrel {
namespace {

// Builds small QuickBooks answer bodies as JSON text, runs them through `read_qbo_page` and checks
// either the records that come back or a fragment of the error. `page` puts a list of elements
// under one key inside `QueryResponse`, so most tests spell out just the objects they care about;
// `Envelopes` passes whole bodies, because there the wrapper itself is under test. The customer
// and envelope tests are tables in which an empty `error` means the body must read. The other
// tests check invoices, bills, employees, accounts and company details field by field.
template <class Item>
std::expected<std::vector<Item>, std::string> page(const std::string& key, const std::string& objects) {
    // With key `Customer` and objects `{"Id":"1"}` this yields
    // `{"QueryResponse":{"Customer":[{"Id":"1"}]}}`. The objects go in verbatim, so a case can
    // pass several elements separated by commas, a null, or an array in place of an object.
    return read_qbo_page<Item>(R"({"QueryResponse":{")" + key + R"(":[)" + objects + "]}}");
}

// One row of the customer table. Rows that expect a failure leave `check` out, and a row that
// reads may do so too.
struct CustomerCase {
    std::string name;
    std::string objects;                 // the elements of the "Customer" list
    std::string error;                   // a part of the failure; empty: the page reads
    std::function<void(const std::vector<QboCustomer>&)> check = {};
};

TEST(QboRecords, CustomerPages) {
    const std::vector<CustomerCase> cases = {
        {"unknown members skipped",
         R"({"Id":"7","DisplayName":"Acme","MetaData":{"a":[1,{"b":null}]},"Taxable":true,"SyncToken":"0"})", "",
         [](auto& c) {
             // `MetaData` holds nested lists and objects, so this row shows that a whole subtree
             // is skipped, not just a plain value. The absent `Balance` must come back as none,
             // not as 0.
             EXPECT_EQ(c[0].id, "7");
             EXPECT_EQ(c[0].display_name, "Acme");
             EXPECT_FALSE(c[0].balance);
         }},
        {"missing Id", R"({"DisplayName":"Acme"})", "missing field `Id`"},
        {"bare number Id", R"({"Id":7})", "invalid type: integer `7`, expected a string"},
        {"null Id", R"({"Id":null})", "invalid type: null, expected a string"},
        {"integer balance", R"({"Id":"1","Balance":12})", "", [](auto& c) { EXPECT_EQ(c[0].balance, 12.0); }},
        {"negative fractional balance", R"({"Id":"1","Balance":-3.5})", "",
         [](auto& c) { EXPECT_EQ(c[0].balance, -3.5); }},
        {"null balance", R"({"Id":"1","Balance":null})", "", [](auto& c) { EXPECT_FALSE(c[0].balance); }},
        {"quoted balance", R"({"Id":"1","Balance":"12"})", "expected f64"},
        {"active false", R"({"Id":"1","Active":false})", "", [](auto& c) { EXPECT_EQ(c[0].active, false); }},
        {"active null", R"({"Id":"1","Active":null})", "", [](auto& c) { EXPECT_FALSE(c[0].active); }},
        {"quoted active", R"({"Id":"1","Active":"true"})", "expected a boolean"},
        {"name twice, the first null", R"({"Id":"1","DisplayName":null,"DisplayName":"B"})",
         "duplicate field `DisplayName`"},
        {"name in another case", R"({"Id":"1","displayName":"x"})", "",
         [](auto& c) { EXPECT_FALSE(c[0].display_name); }},
        {"empty e-mail address", R"({"Id":"1","PrimaryEmailAddr":{"Address":""}})", "",
         [](auto& c) { EXPECT_EQ(c[0].primary_email_addr->address, ""); }},
        {"empty e-mail object", R"({"Id":"1","PrimaryEmailAddr":{},"PrimaryPhone":{"FreeFormNumber":"02 9999 0000"}})",
         "",
         [](auto& c) {
             // An empty object is still an object: the address record exists and its `address` is
             // none. That differs from the row above, where the address is present as an empty
             // string.
             ASSERT_TRUE(c[0].primary_email_addr);
             EXPECT_FALSE(c[0].primary_email_addr->address);
             EXPECT_EQ(c[0].primary_phone->free_form_number, "02 9999 0000");
         }},
        {"e-mail as a plain string", R"({"Id":"1","PrimaryEmailAddr":"a@b.au"})", "expected struct QboEmailAddr"},
        {"third element null", R"({"Id":"1"},{"Id":"2"},null)", "expected struct QboCustomer"},
        {"array form", R"(["9","Acme",null,null,null,null,null,true,1.5])", "",
         [](auto& c) {
             // Array elements are matched to fields by position: the id is first, `active` eighth
             // and `balance` ninth. Adding or reordering customer fields therefore changes this
             // row and both length messages below it.
             EXPECT_EQ(c[0].id, "9");
             EXPECT_EQ(c[0].active, true);
             EXPECT_EQ(c[0].balance, 1.5);
         }},
        {"array form too short", R"(["9","Acme"])", "invalid length 2, expected struct QboCustomer with 9 elements"},
        {"array form too long", R"(["9",null,null,null,null,null,null,null,null,null])",
         "invalid length 10, expected struct QboCustomer with 9 elements"},
    };
    for (const auto& c : cases) {
        // Puts the row's name in failure output, since every row shares the same assertion lines.
        SCOPED_TRACE(c.name);
        const auto read = page<QboCustomer>("Customer", c.objects);
        if (c.error.empty()) {
            // The assertion comes before the dereference in `check(*read)`, and its failure
            // returns from the test, so the rows after a failing one do not run.
            ASSERT_TRUE(read) << read.error();
            // Calling an empty `std::function` throws `std::bad_function_call`, so a row without a
            // check has to be skipped here.
            if (c.check) c.check(*read);
        } else {
            ASSERT_FALSE(read);
            // Looks for the fragment anywhere in the message, so the text around it, such as a
            // position, is not fixed by the table.
            EXPECT_NE(read.error().find(c.error), std::string::npos) << read.error();
        }
    }
}

// Three invoices show the three states of `Line`: a list with one element, an empty list and null.
// The second half covers bad nested values and the array form of a bill.
TEST(QboRecords, InvoiceReferencesAndLines) {
    const auto read = page<QboInvoice>(
        "Invoice",
        R"({"Id":"130","DocNumber":"1037","TxnDate":"2026-11-02","TotalAmt":362.07,"Balance":0,)"
        R"("CustomerRef":{"value":"3","name":"Cool Cars"},"CurrencyRef":{},"Line":[{"Amount":10,"DetailType":"SubTotalLineDetail"}]},)"
        R"({"Id":"131","Line":[]},{"Id":"132","Line":null})");
    ASSERT_TRUE(read) << read.error();
    ASSERT_EQ(read->size(), 3u);
    const auto& first = (*read)[0];
    EXPECT_EQ(first.customer_ref->value, "3");
    EXPECT_EQ(first.customer_ref->name, "Cool Cars");
    // `CurrencyRef` is `{}` in the input, so the reference is present while its `value` is none.
    ASSERT_TRUE(first.currency_ref);
    EXPECT_FALSE(first.currency_ref->value);
    ASSERT_EQ(first.line->size(), 1u);
    // `Id` is required on the invoice but optional on its lines: this line has an amount and no
    // id, and the page still reads.
    EXPECT_FALSE((*first.line)[0].id);
    EXPECT_EQ((*first.line)[0].amount, 10.0);
    EXPECT_EQ(first.balance, 0.0);
    // An empty list and a null list stay distinct: `[]` gives a present, empty vector, null gives
    // none. The `&&` keeps the dereference from happening when the list is absent.
    EXPECT_TRUE((*read)[1].line && (*read)[1].line->empty());
    EXPECT_FALSE((*read)[2].line);

    // A wrong type below the top level must fail the page as well: a plain string where a
    // reference object belongs, and a quoted amount inside a line.
    for (const std::string bad : {R"({"Id":"1","CustomerRef":"3"})", R"({"Id":"1","Line":[{"Amount":"10"}]})"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(page<QboInvoice>("Invoice", bad));
    }
    // Eight elements, one short of the nine a bill needs. The message has to name the bill's own
    // struct, not the customer's.
    const auto short_bill = page<QboBill>("Bill", R"(["1",null,null,null,null,null,null,null])");
    ASSERT_FALSE(short_bill);
    EXPECT_NE(short_bill.error().find("struct QboBill with 9 elements"), std::string::npos) << short_bill.error();
}

TEST(QboRecords, EmployeesAccountsAndCompany) {
    const auto employees = page<QboEmployee>(
        "Employee", R"({"Id":"55","GivenName":"Ana","FamilyName":"Silva","HireDate":"2024-02-01",)"
                    R"("ReleasedDate":"2026-06-30","Active":false,"BillableTime":true})");
    ASSERT_TRUE(employees) << employees.error();
    EXPECT_EQ((*employees)[0].hire_date, "2024-02-01");
    EXPECT_EQ((*employees)[0].released_date, "2026-06-30");
    EXPECT_EQ((*employees)[0].active, false);

    const auto accounts = page<QboAccount>(
        "Account", R"({"Id":"35","Name":"Cheque","AccountType":"Bank","AccountSubType":"Checking",)"
                   R"("CurrentBalance":1201,"CurrencyRef":{"value":"AUD","name":"Australian Dollar"}})");
    ASSERT_TRUE(accounts) << accounts.error();
    EXPECT_EQ((*accounts)[0].account_sub_type, "Checking");
    // The input is the integer 1201, which must be accepted for a floating-point field.
    EXPECT_EQ((*accounts)[0].current_balance, 1201.0);
    EXPECT_EQ((*accounts)[0].currency_ref->value, "AUD");

    // An empty object is a valid company record: `Id` is optional here, whereas a customer without
    // one fails the page.
    const auto company = page<QboCompanyInfo>("CompanyInfo", "{}");
    ASSERT_TRUE(company) << company.error();
    ASSERT_EQ(company->size(), 1u);
    EXPECT_FALSE((*company)[0].company_name);
    EXPECT_FALSE((*company)[0].id);
}

// Varies everything around the record list: the wrapper object, its counters, lists under other
// keys, and bodies that are not the expected JSON at all.
TEST(QboRecords, Envelopes) {
    struct Case {
        std::string body;
        std::string error;  // empty: reads
        // Compared for bodies that read; failing rows leave the default.
        std::size_t records = 0;
    };
    // Each body is read as a page of invoices, so a `Vendor` list is skipped and leaves the count
    // at 1 in the second row. A missing `Invoice` list gives zero records, but a null one is an
    // error. The counters accept null or an unsigned integer; a negative, fractional, quoted or
    // repeated one fails the page even though no record is affected.
    const std::vector<Case> cases = {
        {R"({"QueryResponse":{},"time":"2026-12-17T09:00:00-08:00"})", "", 0},
        {R"({"QueryResponse":{"Vendor":[{"Id":"1"}],"startPosition":1,"maxResults":1,"totalCount":null,)"
         R"("Invoice":[{"Id":"2"}]},"warnings":[{"x":1}]})",
         "", 1},
        {R"({"QueryResponse":{"Invoice":[{"Id":"1"}],"startPosition":1}})", "", 1},
        {R"({"QueryResponse":{"Invoice":null}})", "expected a sequence"},
        {R"({"QueryResponse":{"Invoice":{"Id":"1"}}})", "expected a sequence"},
        {R"({"QueryResponse":{"Invoice":[],"Invoice":[]}})", "duplicate field `Invoice`"},
        {R"({"QueryResponse":{"startPosition":-1}})", "expected u64"},
        {R"({"QueryResponse":{"maxResults":1.5}})", "expected u64"},
        {R"({"QueryResponse":{"totalCount":"3"}})", "expected u64"},
        {R"({"QueryResponse":{"totalCount":1,"totalCount":2}})", "duplicate field `totalCount`"},
        {R"({"QueryResponse":null})", "expected struct QueryResponse"},
        {R"({"Fault":{"Error":[]}})", "missing field `QueryResponse`"},
        {R"(<IntuitResponse/>)", "expected value"},
        {"", "EOF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const auto read = read_qbo_page<QboInvoice>(c.body);
        if (c.error.empty()) {
            ASSERT_TRUE(read) << read.error();
            EXPECT_EQ(read->size(), c.records);
        } else {
            ASSERT_FALSE(read);
            EXPECT_NE(read.error().find(c.error), std::string::npos) << read.error();
        }
    }
}

}  // namespace
}  // namespace vantrel
