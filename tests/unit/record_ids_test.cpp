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

// Past a block of the random bytes (256 ids) on both sides, and again in a child of the child.
TEST(RecordIds, AChildAfterAForkMakesOthersThanItsParent) {
    constexpr int kEach = 300;
    (void)new_record_id();  // the parent has random bytes in hand
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        // The child hands its bytes on to a child of its own before drawing from them.
        const pid_t grandchild = ::fork();
        if (grandchild < 0) _exit(2);
        std::string ids;
        for (int i = 0; i < kEach; ++i) ids += new_record_id();
        // One writer after the other, so the two lists do not interleave.
        if (grandchild > 0) {
            int status = 0;
            if (::waitpid(grandchild, &status, 0) != grandchild || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
                _exit(3);
        }
        _exit(::write(fds[1], ids.data(), ids.size()) == static_cast<ssize_t>(ids.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    std::set<std::string> seen;
    for (int i = 0; i < kEach; ++i) ASSERT_TRUE(seen.insert(new_record_id()).second);
    // The child's and the grandchild's ids.
    std::string theirs;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) theirs.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(theirs.size(), 2u * kEach * 36);
    for (std::size_t at = 0; at < theirs.size(); at += 36)
        EXPECT_TRUE(seen.insert(theirs.substr(at, 36)).second) << theirs.substr(at, 36);
}

}  // namespace
