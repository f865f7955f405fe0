// Asks for the audit columns, having opened the command body they reach already.
#include "commands/customers.hpp"
#define PLANTED_AUDIT_COLUMNS 1
#include "records/columns.hpp"
int receipts() { return audit_columns(); }
