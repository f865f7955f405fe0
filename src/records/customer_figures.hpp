#pragma once
// A customer's figures as every writer of transactions keeps them: its lifetime value is the sum of
// its income (money paid out to it, and refunds, count for nothing), while its count and its first
// and last dates span all of its rows. The accounting syncs recount every customer after a sync,
// an import each customer it touched, so a customer counts alike whatever filled it.

#include <string_view>

namespace vantrel {

// All four from one walk over the customer's rows: a subquery per figure walked them four times,
// three of them reaching into the table for every row.
#define VANTREL_CUSTOMER_FIGURES                                                                   \
    "(transaction_count, lifetime_value, first_transaction_date, last_transaction_date) = "        \
    "(SELECT COUNT(*), COALESCE(SUM(CASE WHEN t.type = 'income' THEN t.amount END), 0), MIN(t.date), " \
    "MAX(t.date) FROM transactions t WHERE t.customer_id = customers.id)"

// Every customer with transactions; the EXISTS keeps customers without any as they are rather than
// zeroing them.
inline constexpr std::string_view kRecomputeCustomerAggregatesSql =
    "UPDATE customers SET " VANTREL_CUSTOMER_FIGURES " "
    "WHERE EXISTS (SELECT 1 FROM transactions t WHERE t.customer_id = customers.id)";

// One customer (?1 its id), with `updated_at` set to ?2.
inline constexpr std::string_view kRecomputeOneCustomerSql =
    "UPDATE customers SET " VANTREL_CUSTOMER_FIGURES ", updated_at = ?2 WHERE id = ?1";

#undef VANTREL_CUSTOMER_FIGURES

}  // namespace vantrel
