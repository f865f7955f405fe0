#pragma once
// A record that reaches up to a command body. Every file that includes it has that body already,
// so no translation unit opens the body from here.
#include "commands/customers.hpp"
inline int ledger_rows() { return customers_listed(); }
