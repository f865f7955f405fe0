// A release program the build puts in a folder of its own, built with the test endpoints on.
#include "tools/test_endpoints.hpp"
int main() { return test_endpoint() ? 0 : 1; }
