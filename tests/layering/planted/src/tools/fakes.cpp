// Loopback fakes for the services, which test builds aim the program at.
#ifdef VANTREL_TEST_ENDPOINTS
#include "tools/test_endpoints.hpp"
#endif
int fakes() {
#ifdef VANTREL_TEST_ENDPOINTS
    return test_endpoint() ? 1 : 0;
#else
    return 0;
#endif
}
