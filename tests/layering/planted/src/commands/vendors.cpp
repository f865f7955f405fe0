#include "commands/customers.hpp"
#include "records/ledger.hpp"
int vendors() { return ledger_rows(); }
