// Up to a command body through the digraph of #.
%:include "commands/customers.hpp"
int digraph() { return customers_listed(); }
