#pragma once
// Aims the program at loopback fakes named by the environment (test builds only).
#include <cstdlib>
inline const char* test_endpoint() { return std::getenv("VANTREL_TEST_URL"); }
