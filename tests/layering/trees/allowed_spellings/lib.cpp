// The shell and its tools include one another.
#include "tools/test_endpoints.hpp"
#include "commands/vendors.hpp"
#include "platform/app.hpp"
