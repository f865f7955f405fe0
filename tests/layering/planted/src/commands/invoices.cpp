#include "commands/customers.hpp"
#define ROW(name) int name##_rows();
#include "records/rows.def"
#undef ROW
int invoices() { return 0; }
