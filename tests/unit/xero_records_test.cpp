// Records read from Xero's answers: the strict reading rules for each family, the date forms and
// the amounts of report cells.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xero/api_client.hpp"
#include "xero/records.hpp"

namespace vantrel {
namespace {

// A failure's text without its position, so the tables name only the message.
template <class R>
std::string failure(const std::string& text) {
    // Reads text as an R and returns only the error's message, or "(read)" when it was accepted,
    // so a row that wrongly succeeds fails with a readable difference.
    auto r = read_xero_record<R>(text);
    if (r) return "(read)";
    const auto at = r.error().rfind(" at line ");
    return at == std::string::npos ? r.error() : r.error().substr(0, at);
}

// One input and the complete message expected for it, position left out.
struct FailCase {
    const char* json;
    const char* message;
};

TEST(XeroRecords, ContactPagesFailWithTheFirstError) {
    // Key names are case-sensitive: ContactId is skipped as unknown and ContactID is then missing.
    // A number's spelling decides its type, so 30.0 and 3e1 are refused for an i32 though both are
    // whole, and 3000000000 is an integer but above 2147483647. A repeated key is an error even if
    // its first value was null. A record may also be written as an array, but only with all of its
    // elements.
    const std::vector<FailCase> cases = {
        {R"({"Contacts":null})", "invalid type: null, expected a sequence"},
        {R"({"Contacts":[{"Name":"A"}]})", "missing field `ContactID`"},
        {R"({"Contacts":[{"ContactId":"c1"}]})", "missing field `ContactID`"},
        {R"({"Contacts":[{"ContactID":null}]})", "invalid type: null, expected a string"},
        {R"({"Contacts":[{"ContactID":"c1","Name":null,"Name":"B"}]})", "duplicate field `Name`"},
        {R"({"Contacts":[{"ContactID":"c1","IsCustomer":"true"}]})", "invalid type: string \"true\", expected a boolean"},
        {R"({"Contacts":[{"ContactID":"c1","PaymentTerms":{"Bills":{"Day":30.0}}}]})",
         "invalid type: floating point `30.0`, expected i32"},
        {R"({"Contacts":[{"ContactID":"c1","PaymentTerms":{"Bills":{"Day":3e1}}}]})",
         "invalid type: floating point `3e1`, expected i32"},
        {R"({"Contacts":[{"ContactID":"c1","PaymentTerms":{"Bills":{"Day":3000000000}}}]})",
         "invalid value: integer `3000000000`, expected i32"},
        {R"({"Contacts":[{"ContactID":"c1","PaymentTerms":{"Sales":{"Day":"30"}}}]})",
         "invalid type: string \"30\", expected i32"},
        {R"({"Contacts":[{"ContactID":"c1","Phones":{}}]})", "invalid type: map, expected a sequence"},
        {R"({"Contacts":[{"ContactID":"c1","PaymentTerms":5}]})", "invalid type: integer `5`, expected struct XeroPaymentTerms"},
        {R"({"Contacts":[["c1"]]})", "invalid length 1, expected struct XeroContact with 12 elements"},
        {R"({"Contacts":[]} x)", "trailing characters"},
        {R"("text")", "invalid type: string \"text\", expected struct ContactsResponse"},
        {R"({"Contacts":[{"ContactID":"c1",}]})", "key must be a string"},
        {R"({"Contacts":[{"ContactID":"c1")", "expected `,` or `}`"},
    };
    for (const auto& c : cases) EXPECT_EQ(failure<ContactsResponse>(c.json), c.message) << c.json;
}

TEST(XeroRecords, ContactsReadEveryFieldAndSkipUnknownKeys) {
    // The four contacts cover the ways a value can be left out: a missing key, an explicit null,
    // an empty list or object, and the array form, where the identifier comes first and eleven
    // nulls make up the 12 elements. Unknown keys are passed over at any level, whatever they
    // hold.
    const auto page = read_xero_record<ContactsResponse>(R"({
        "Id":"x","Status":"OK","Pagination":{"page":1,"items":[1,{"a":null}]},
        "Contacts":[
          {"ContactID":"c1","Name":"Caf\u00e9 \"North\"","IsCustomer":true,"IsSupplier":true,
           "Phones":[],"PaymentTerms":{"Bills":{"Day":30,"Type":"DAYSAFTERBILLDATE"}},"Extra":[{"deep":[1,2]}]},
          {"ContactID":"c2","IsCustomer":null,"Phones":null,
           "Phones2":[1],"Addresses":[{"City":"Hobart","Unknown":1}],"PaymentTerms":{}},
          {"ContactID":"c3","Phones":[{"PhoneType":"MOBILE","PhoneNumber":"0400"}],
           "PaymentTerms":{"Sales":{"Day":-5}}},
          ["c4",null,null,null,null,null,null,null,null,null,null,null]
        ]})");
    ASSERT_TRUE(page) << page.error();
    ASSERT_EQ(page->contacts.size(), 4u);
    const auto& a = page->contacts[0];
    EXPECT_EQ(a.name, "Caf\xc3\xa9 \"North\"");
    EXPECT_EQ(a.is_customer, true);
    EXPECT_EQ(a.is_supplier, true);
    // Phones was sent as [], so the optional is present and its list empty. The second contact's
    // null leaves the optional itself empty, and code using these records has to keep the two
    // apart.
    ASSERT_TRUE(a.phones);
    EXPECT_TRUE(a.phones->empty());
    EXPECT_EQ(a.payment_terms->bills->day, 30);
    EXPECT_EQ(a.payment_terms->bills->type, "DAYSAFTERBILLDATE");
    EXPECT_FALSE(a.payment_terms->sales);
    const auto& b = page->contacts[1];
    EXPECT_FALSE(b.is_customer);
    EXPECT_FALSE(b.phones);
    EXPECT_EQ(b.addresses->at(0).city, "Hobart");
    // An empty object still counts as payment terms, with neither bills nor sales inside, so both
    // levels need checking before a day is read.
    ASSERT_TRUE(b.payment_terms);
    EXPECT_FALSE(b.payment_terms->bills);
    const auto& c = page->contacts[2];
    EXPECT_EQ(c.phones->at(0).phone_number, "0400");
    EXPECT_FALSE(c.phones->at(0).phone_area_code);
    // The reader checks only that the day is an i32; a negative one passes, and judging its sense
    // is left to the caller.
    EXPECT_EQ(c.payment_terms->sales->day, -5);
    EXPECT_EQ(page->contacts[3].contact_id, "c4");

    const auto empty = read_xero_record<ContactsResponse>(" {\"Contacts\":[]} \n");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->contacts.empty());
    // The outer array is the response in its array form, with one element, and the inner one is
    // that element: an empty contact list.
    const auto empty_array = read_xero_record<ContactsResponse>("[[]]");
    ASSERT_TRUE(empty_array);
    EXPECT_TRUE(empty_array->contacts.empty());
}

// Xero sends a page's list even when it is empty: an answer without it is no page, whichever list.
TEST(XeroRecords, APageWithoutItsListIsNoPage) {
    // White space around the text is accepted, so the missing list is the only error. An empty
    // list, by contrast, is a valid page with nothing on it.
    EXPECT_EQ(failure<ContactsResponse>(" {} \n"), "missing field `Contacts`");
    EXPECT_EQ(failure<ContactsResponse>("[]"), "invalid length 0, expected struct ContactsResponse with 1 element");
    EXPECT_EQ(failure<ContactsResponse>(R"({"contacts":[]})"), "missing field `Contacts`");
    EXPECT_EQ(failure<InvoicesResponse>(R"({"Status":"OK"})"), "missing field `Invoices`");
    EXPECT_EQ(failure<AccountsResponse>("{}"), "missing field `Accounts`");
    EXPECT_EQ(failure<PayrollEmployeesResponse>("{}"), "missing field `Employees`");
    EXPECT_EQ(failure<PayRunsResponse>("{}"), "missing field `PayRuns`");
}

TEST(XeroRecords, InvoicePagesFailWithTheFirstError) {
    // Amounts must be JSON numbers: "250.00" in quotes is refused, 01 breaks the JSON rule against
    // leading zeros, and 1e999 is beyond what a double can hold. The rules reach into nested
    // records too, so a contact without its ContactID fails the whole page rather than just that
    // invoice.
    const std::vector<FailCase> cases = {
        {R"({"Invoices":null})", "invalid type: null, expected a sequence"},
        {R"({"Invoices":[{"InvoiceId":"i1"}]})", "missing field `InvoiceID`"},
        {R"({"Invoices":[{"InvoiceID":"i1","Total":"250.00"}]})", "invalid type: string \"250.00\", expected f64"},
        {R"({"Invoices":[{"InvoiceID":"i1","Total":1,"Total":2}]})", "duplicate field `Total`"},
        {R"({"Invoices":[{"InvoiceID":"i1","Contact":{"Name":"A"}}]})", "missing field `ContactID`"},
        {R"({"Invoices":[{"InvoiceID":"i1","LineItems":{}}]})", "invalid type: map, expected a sequence"},
        {R"({"Invoices":[{"InvoiceID":"i1","LineItems":[{"LineAmount":"5"}]}]})",
         "invalid type: string \"5\", expected f64"},
        {R"({"Invoices":[{"InvoiceID":"i1","Date":5}]})", "invalid type: integer `5`, expected a string"},
        {R"({"Invoices":[["i1"]]})", "invalid length 1, expected struct XeroInvoice with 14 elements"},
        {R"({"Invoices":[{"InvoiceID":"i1","Contact":["c"]}]})",
         "invalid length 1, expected struct XeroInvoiceContact with 2 elements"},
        {R"({"Invoices":[{"InvoiceID":"i1","Total":01}]})", "invalid number"},
        {R"({"Invoices":[{"InvoiceID":"i1","Total":1e999}]})", "number out of range"},
        {R"({"Invoices":[]}{})", "trailing characters"},
    };
    for (const auto& c : cases) EXPECT_EQ(failure<InvoicesResponse>(c.json), c.message) << c.json;
}

TEST(XeroRecords, InvoicesHoldNumbersDatesContactsAndLineItems) {
    const auto page = read_xero_record<InvoicesResponse>(R"({"Invoices":[
        {"InvoiceID":"i1","Total":250,"SubTotal":200.5,"Date":"/Date(1539561600000+0000)/",
         "Contact":{"ContactID":"c1","Name":"A","Addresses":[]},"LineItems":[{},{"Quantity":-2.5e0}]},
        {"InvoiceID":"i2","Contact":null,"LineItems":null},
        {"InvoiceID":"i3","LineItems":[]}]})");
    ASSERT_TRUE(page) << page.error();
    const auto& a = page->invoices[0];
    // An integer is accepted where a double is wanted, so 250 reads as 250.0; the reverse, 30.0
    // for an integer field, is refused.
    EXPECT_EQ(a.total, 250.0);
    EXPECT_EQ(a.sub_total, 200.5);
    EXPECT_FALSE(a.amount_due);
    EXPECT_EQ(a.contact->contact_id, "c1");
    ASSERT_EQ(a.line_items->size(), 2u);
    // A line item may be {}, with every field absent: unlike an invoice or a contact, it has no
    // field that must be there.
    EXPECT_FALSE(a.line_items->at(0).description);
    EXPECT_EQ(a.line_items->at(1).quantity, -2.5);
    EXPECT_FALSE(page->invoices[1].contact);
    EXPECT_FALSE(page->invoices[1].line_items);
    ASSERT_TRUE(page->invoices[2].line_items);
    EXPECT_TRUE(page->invoices[2].line_items->empty());
}

TEST(XeroRecords, AccountListsAreStrictToo) {
    // Nothing is converted between types: "false" in quotes is no boolean and 12345 is no account
    // number, which has to come as a string. One bad account fails the list as a whole.
    const std::vector<FailCase> cases = {
        {R"({"Accounts":null})", "invalid type: null, expected a sequence"},
        {R"({"Accounts":[{"AccountId":"a"}]})", "missing field `AccountID`"},
        {R"({"Accounts":[{"AccountID":"a","EnablePaymentsToAccount":"false"}]})",
         "invalid type: string \"false\", expected a boolean"},
        {R"({"Accounts":[{"AccountID":"a","BankAccountNumber":12345}]})",
         "invalid type: integer `12345`, expected a string"},
        {R"({"Accounts":[{"AccountID":"a","Name":"x","Name":"y"}]})", "duplicate field `Name`"},
        {R"({"Accounts":[["a"]]})", "invalid length 1, expected struct XeroAccount with 12 elements"},
        {R"({"Accounts":[7]})", "invalid type: integer `7`, expected struct XeroAccount"},
    };
    for (const auto& c : cases) EXPECT_EQ(failure<AccountsResponse>(c.json), c.message) << c.json;

    const auto list = read_xero_record<AccountsResponse>(
        R"({"Accounts":[{"AccountID":"a1","Class":"ASSET","BankAccountNumber":"12-34 56","EnablePaymentsToAccount":false},
                        {"AccountID":"a2","EnablePaymentsToAccount":null}]})");
    ASSERT_TRUE(list) << list.error();
    // The key Class is read into account_class, since class is a reserved word in C++.
    EXPECT_EQ(list->accounts[0].account_class, "ASSET");
    EXPECT_EQ(list->accounts[0].bank_account_number, "12-34 56");
    // An optional boolean has three outcomes: here it holds false, while the second account's null
    // leaves it empty. Testing the optional alone would mistake this false for true.
    EXPECT_EQ(list->accounts[0].enable_payments_to_account, false);
    EXPECT_FALSE(list->accounts[1].enable_payments_to_account);
}

TEST(XeroRecords, PayrollRecordsAreStrictToo) {
    // The empty PayTemplate array is taken as the record's array form with 0 of its 1 element, not
    // as an empty object. The last input stops in the middle of a string, as an answer cut short
    // would.
    const std::vector<FailCase> employees = {
        {R"({"Employees":null})", "invalid type: null, expected a sequence"},
        {R"({"Employees":[{"employeeID":"e"}]})", "missing field `EmployeeID`"},
        {R"({"Employees":[{"EmployeeID":"e","PayTemplate":{"EarningsLines":[{"RatePerUnit":"32"}]}}]})",
         "invalid type: string \"32\", expected f64"},
        {R"({"Employees":[{"EmployeeID":"e","PayTemplate":[]}]})",
         "invalid length 0, expected struct XeroPayTemplate with 1 element"},
        {R"({"Employees":[{"EmployeeID":"e","FirstName":"A)", "EOF while parsing a string"},
    };
    for (const auto& c : employees) EXPECT_EQ(failure<PayrollEmployeesResponse>(c.json), c.message) << c.json;
    // The spelling PayRunID is required, and a duplicate is caught two levels down, inside a
    // payslip.
    const std::vector<FailCase> runs = {
        {R"({"PayRuns":[{"PayRunId":"p"}]})", "missing field `PayRunID`"},
        {R"({"PayRuns":[{"PayRunID":"p","Payslips":[{"Tax":1,"Tax":2}]}]})", "duplicate field `Tax`"},
        {R"({"PayRuns":[{"PayRunID":"p","Wages":true}]})", "invalid type: boolean `true`, expected f64"},
    };
    for (const auto& c : runs) EXPECT_EQ(failure<PayRunsResponse>(c.json), c.message) << c.json;

    // EarningsRateId ends in a small d, unlike EmployeeID. The same name ending in ID is therefore
    // an unknown key and is skipped, so it neither overwrites "r1" nor counts as a duplicate;
    // OrdinaryEarningsRateID is skipped likewise.
    const auto page = read_xero_record<PayrollEmployeesResponse>(R"({"Status":{"a":[1]},"Employees":[
        {"EmployeeID":"e1","PayTemplate":{"EarningsLines":[{"EarningsRateId":"r1","RatePerUnit":32,"EarningsRateID":"x"}]}},
        {"EmployeeID":"e2","PayTemplate":{}},
        {"EmployeeID":"e3","PayTemplate":{"EarningsLines":[]}},
        {"EmployeeID":"e4","PayTemplate":null,"OrdinaryEarningsRateID":"skipped"}]})");
    ASSERT_TRUE(page) << page.error();
    const auto& lines = page->employees[0].pay_template->earnings_lines;
    EXPECT_EQ(lines->at(0).earnings_rate_id, "r1");
    EXPECT_EQ(lines->at(0).rate_per_unit, 32.0);
    // Three cases are kept apart here: a template without lines, a template with an empty list,
    // and no template at all.
    EXPECT_FALSE(page->employees[1].pay_template->earnings_lines);
    EXPECT_TRUE(page->employees[2].pay_template->earnings_lines->empty());
    EXPECT_FALSE(page->employees[3].pay_template);
    EXPECT_FALSE(page->employees[3].ordinary_earnings_rate_id);

    const auto runs_page = read_xero_record<PayRunsResponse>(
        R"({"PayRuns":[{"PayRunID":"p1","Payslips":[{"NetPay":900.5}]},{"PayRunID":"p2","Payslips":null},{"PayRunID":"p3","Payslips":[]}]})");
    ASSERT_TRUE(runs_page) << runs_page.error();
    // A payslip may come without its identifier, whereas a pay run without one is refused.
    EXPECT_FALSE(runs_page->pay_runs[0].payslips->at(0).payslip_id);
    EXPECT_EQ(runs_page->pay_runs[0].payslips->at(0).net_pay, 900.5);
    EXPECT_FALSE(runs_page->pay_runs[1].payslips);
    EXPECT_TRUE(runs_page->pay_runs[2].payslips->empty());
    EXPECT_TRUE(read_xero_record<PayRunsResponse>(R"({"PayRuns":[]})")->pay_runs.empty());
}

TEST(XeroRecords, ErrorsNameLineAndColumn) {
    const auto r = read_xero_record<ContactsResponse>("{\n  \"Contacts\": [\n    {\"Name\": \"A\"}\n  ]\n}");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "missing field `ContactID` at line 3 column 17");
}

TEST(XeroRecords, DeepNestingInSkippedValuesIsRefused) {
    // The brackets balance, so depth is the only thing wrong. The limit has to hold for skipped
    // values as well, or an unknown key could drive the nesting as deep as its sender liked.
    const std::string deep = R"({"Extra":)" + std::string(5000, '[') + std::string(5000, ']') + "}";
    EXPECT_EQ(failure<ContactsResponse>(deep), "recursion limit exceeded");
}

TEST(XeroDates, XeroDateFormsBecomeCalendarDates) {
    // The milliseconds are read as a UTC day and the offset is ignored: 1704067199000 is 23:59:59
    // on 31 December 2023, and +1300 does not move it into January. Text in any other form, a
    // negative or signed count included, is cut to its first ten characters, which gives the date
    // of an ISO time but "/Date(-864" for a negative one. The last instant accepted is the end of
    // the year 9999; one millisecond more falls back to the cut.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/Date(1539561600000+0000)/", "2018-10-15"},
        {"/Date(1539561600000)/", "2018-10-15"},
        {"/Date(1704067199000+1300)/", "2023-12-31"},
        {"/Date(1704067199000-0500)/", "2023-12-31"},
        {"/Date(0)/", "1970-01-01"},
        {"/Date(0001)/", "1970-01-01"},
        {"2018-10-15T00:00:00", "2018-10-15"},
        {"/Date(-86400000)/", "/Date(-864"},
        {"/Date(+1539561600000)/", "/Date(+153"},
        {"/Date(abc)/", "/Date(abc)"},
        {"/Date(1539561600000+0000)", "/Date(1539"},
        {"/Date()/", "/Date()/"},
        {"2018-10-1", "2018-10-1"},
        {"", ""},
        {"/Date(253402300799999)/", "9999-12-31"},
        {"/Date(253402300800000)/", "/Date(2534"},
        {"/Date(9223372036854775807)/", "/Date(9223"},
        {"/Date(9223372036854775808)/", "/Date(9223"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(xero_date_to_ymd(in), out) << in;
}

TEST(XeroDates, ReportCellTextsBecomeAmounts) {
    // Currency signs and thousands commas are dropped, then the whole remainder must be one
    // number: "1.2.3" and "5-3" give 0 and not their leading part. Empty text and a lone "-" give
    // 0 too, so a caller cannot tell an unreadable cell from a true zero.
    const std::vector<std::pair<std::string, double>> cases = {
        {"$1,234.56", 1234.56}, {"-50.00", -50}, {"(50.00)", 50}, {"1.2.3", 0}, {"", 0},
        {"-", 0},               {".5", 0.5},     {"5.", 5},       {"5-3", 0},  {"+7", 7},
    };
    for (const auto& [in, out] : cases) EXPECT_DOUBLE_EQ(parse_amount_text(in), out) << in;
}

}  // namespace
}  // namespace vantrel
