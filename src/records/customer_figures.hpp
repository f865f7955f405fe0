#pragma once
// A customer's figures as every writer of transactions keeps them: its lifetime value is the sum of
// its income (money paid out to it, and refunds, count for nothing), while its count and its first
// and last dates span all of its rows. The accounting syncs recount every customer after a sync,
// an import each customer it touched, so a customer counts alike whatever filled it.

#include <string_view>

namespace vantrel {

#define VANTREL_CUSTOMER_FIGURES                                                                           \
    "transaction_count = (SELECT COUNT(*) FROM transactions t WHERE t.customer_id = customers.id), "        \
    "lifetime_value = (SELECT COALESCE(SUM(t.amount), 0) FROM transactions t "                             \
    "WHERE t.customer_id = customers.id AND t.type = 'income'), "                                           \
    "first_transaction_date = (SELECT MIN(t.date) FROM transactions t WHERE t.customer_id = customers.id), " \
    "last_transaction_date = (SELECT MAX(t.date) FROM transactions t WHERE t.customer_id = customers.id)"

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
