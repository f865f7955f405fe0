// The program; test builds aim it at loopback fakes.
#ifdef VANTREL_TEST_ENDPOINTS
#include "tools/test_endpoints.hpp"
#endif
int by_macro();
int main() {
#ifdef VANTREL_TEST_ENDPOINTS
    (void)test_endpoint();
#endif
    return by_macro() - 1;
}
