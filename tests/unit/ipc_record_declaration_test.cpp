#include <gtest/gtest.h>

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
// A record that holds another whole: its fields stand where the member stands.
struct Held {
    std::string id;
    Part part;
    std::optional<std::string> after;
};
// The held record's member named again as a field of its own.
struct HeldAndNamed {
    std::string id;
    Part part;
};
// Held whole, and another member left out.
struct HeldMissingAMember {
    Part part;
    std::string id;
};

}  // namespace vantrel::record_declaration_test

using namespace vantrel::record_declaration_test;

VANTREL_RECORD(Part, VANTREL_FIELD(name));
VANTREL_RECORD(Whole, VANTREL_FIELD(id), VANTREL_FIELD(note), VANTREL_FIELD(amount), VANTREL_FIELD(active),
               VANTREL_FIELD(count), VANTREL_FIELD(bytes), VANTREL_FIELD(parts), VANTREL_FIELD(main_part));
VANTREL_RECORD(MissingAMember, VANTREL_FIELD(id), VANTREL_FIELD(note));
VANTREL_RECORD(OneMemberTwice, VANTREL_FIELD(id), ::vantrel::ipc::field("name", &R::id));
VANTREL_RECORD(Held, VANTREL_FIELD(id), VANTREL_EMBED(part), VANTREL_FIELD(after));
VANTREL_RECORD(HeldAndNamed, VANTREL_FIELD(id), VANTREL_EMBED(part), ::vantrel::ipc::field("whole", &R::part));
VANTREL_RECORD(HeldMissingAMember, VANTREL_EMBED(part));

namespace vantrel::ipc {

static_assert(member_count<Whole>() == 8);  // nested records and optionals count as one member each
static_assert(member_count<MissingAMember>() == 3);
static_assert(member_count<Empty>() == 0);

static_assert(declares_every_member<Part>());
static_assert(declares_every_member<Whole>());
static_assert(!declares_every_member<MissingAMember>());
static_assert(!declares_every_member<OneMemberTwice>());
static_assert(declares_every_member<Held>());
static_assert(field_count<Held> == 3);
static_assert(!declares_every_member<HeldAndNamed>());
static_assert(!declares_every_member<HeldMissingAMember>());

}  // namespace vantrel::ipc

namespace {

using namespace vantrel::ipc;

std::string decoded(std::string_view json) {
    auto parsed = vantrel::ipc::Args::parse(std::string(R"({"held":)") + std::string(json) + "}");
    if (!parsed) return "unparsed";
    auto held = read_arg<Held>(*parsed, "cmd", "held");
    if (!held) return held.error();
    return write_reply(*held);
}

// The held record's fields are the holder's own to every reader and writer: one flat object, the
// array form one element a field, the texts naming the holder.
TEST(RecordDeclaration, AHeldRecordsFieldsAreTheHoldersOwn) {
    EXPECT_EQ(write_reply(Held{"h1", {"wheel"}, std::nullopt}), R"({"id":"h1","name":"wheel","after":null})");
    EXPECT_EQ(decoded(R"({"after":"x","name":"wheel","id":"h1"})"), R"({"id":"h1","name":"wheel","after":"x"})");
    EXPECT_EQ(decoded(R"(["h1","wheel",null])"), R"({"id":"h1","name":"wheel","after":null})");
    EXPECT_EQ(decoded(R"({"id":"h1"})"), "invalid args `held` for command `cmd`: missing field `name`");
    EXPECT_EQ(decoded(R"({"id":"h1","part":{"name":"wheel"}})"),
              "invalid args `held` for command `cmd`: missing field `name`");
    EXPECT_EQ(decoded(R"(["h1","wheel"])"),
              "invalid args `held` for command `cmd`: invalid length 2, expected struct Held with 3 elements");
}

}  // namespace
