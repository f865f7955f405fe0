#pragma once
// Columns of a row. An includer that asks for the audit columns gets the command body that fills
// them: an include that reaches up only in the unit that sets the macro. The first unit to open
// this header does not set it, and the one that does has opened the body already, so no
// translation unit opens the body from here.
#ifdef PLANTED_AUDIT_COLUMNS
#include "commands/customers.hpp"
inline int audit_columns() { return customers_listed(); }
#endif
inline int columns() { return 3; }
