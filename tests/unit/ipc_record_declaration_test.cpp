#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ipc/record.hpp"

// A record's declaration must name each of its members once. These records show what the check
// counts; using the declaration of one that misses a member does not build (tests/compile_fail).
namespace vantrel::record_declaration_test {

struct Part {
    std::string name;
};
struct Whole {
    std::string id;
    std::optional<std::string> note;
    std::optional<double> amount;
    bool active = false;
    std::int32_t count = 0;
    std::vector<std::uint8_t> bytes;
    std::vector<Part> parts;
    std::optional<Part> main_part;
};
struct MissingAMember {
    std::string id;
    std::optional<std::string> note;
    double amount = 0;
};
struct OneMemberTwice {
    std::string id;
    std::string name;
};
struct Empty {};

}  // namespace vantrel::record_declaration_test

using namespace vantrel::record_declaration_test;

VANTREL_RECORD(Part, VANTREL_FIELD(name));
VANTREL_RECORD(Whole, VANTREL_FIELD(id), VANTREL_FIELD(note), VANTREL_FIELD(amount), VANTREL_FIELD(active),
               VANTREL_FIELD(count), VANTREL_FIELD(bytes), VANTREL_FIELD(parts), VANTREL_FIELD(main_part));
VANTREL_RECORD(MissingAMember, VANTREL_FIELD(id), VANTREL_FIELD(note));
VANTREL_RECORD(OneMemberTwice, VANTREL_FIELD(id), ::vantrel::ipc::field("name", &R::id));

namespace vantrel::ipc {

static_assert(member_count<Whole>() == 8);  // nested records and optionals count as one member each
static_assert(member_count<MissingAMember>() == 3);
static_assert(member_count<Empty>() == 0);

static_assert(declares_every_member<Part>());
static_assert(declares_every_member<Whole>());
static_assert(!declares_every_member<MissingAMember>());
static_assert(!declares_every_member<OneMemberTwice>());

}  // namespace vantrel::ipc
