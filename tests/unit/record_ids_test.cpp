// The ids of new rows: random version-4 UUIDs in lower-case hyphenated text, never repeated, also
// not by a child process that goes on making them after a fork.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <set>
#include <string>

#include "records/record_queries.hpp"

namespace {

using vantrel::new_record_id;

TEST(RecordIds, AreVersionFourAndNeverRepeat) {
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> seen;
    // Past several blocks of the random bytes they are drawn from.
    for (int i = 0; i < 2000; ++i) {
        const std::string id = new_record_id();
        ASSERT_TRUE(std::regex_match(id, form)) << id;
        ASSERT_TRUE(seen.insert(id).second) << id;
    }
}

TEST(RecordIds, AChildAfterAForkMakesOthersThanItsParent) {
    (void)new_record_id();  // the parent has random bytes in hand
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string id = new_record_id();
        _exit(::write(fds[1], id.data(), id.size()) == static_cast<ssize_t>(id.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    const std::string mine = new_record_id();
    std::string theirs(36, '\0');
    ASSERT_EQ(::read(fds[0], theirs.data(), theirs.size()), 36);
    ::close(fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_NE(mine, theirs);
}

}  // namespace
