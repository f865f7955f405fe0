#pragma once
// Errors as values: the standard library's std::expected, or the command layer's stand-in where a
// library has none. This one has it, so the compiler never opens the stand-in from here.
#include <version>
#ifndef __cpp_lib_expected
#include "commands/customers.hpp"
#endif
inline int outcome_ok() { return 0; }
