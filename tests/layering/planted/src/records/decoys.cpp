// Text that looks like an include and is none, and an include in a branch that a system header
// closes (records/outcome.hpp); the check must let all of it pass.
/*
#include "commands/customers.hpp"
*/
#if 0
#include "commands/customers.hpp"
#endif
const char* decoy_text = R"text(
#include "commands/customers.hpp"
)text";
#include "records/business.hpp"
#include "records/outcome.hpp"
int decoys() { return Business{}.id + outcome_ok(); }
