// Up to a command body through a macro naming the header.
#define BODY "commands/customers.hpp"
#include BODY
int by_macro() { return customers_listed(); }
