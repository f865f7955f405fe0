// Must not build: the declaration leaves out `amount`, so writing the record would silently drop
// it. The test passes when the compiler refuses with the declaration check's message.
#include <string>

#include "ipc/record.hpp"

namespace vantrel {
struct Invoice {
    std::string id;
    double amount = 0;
};
}  // namespace vantrel

VANTREL_RECORD(vantrel::Invoice, VANTREL_FIELD(id));

std::string written() { return vantrel::ipc::write_reply(vantrel::Invoice{}); }
