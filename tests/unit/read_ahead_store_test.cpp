// The store that reads the stored sign-in ahead: its answer serves the first read only, never one
// after a write, never one where the read ahead would have needed the user.

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "credential_test_support.hpp"
#include "services/read_ahead_store.hpp"

namespace vantrel {
namespace {

constexpr std::string_view kService = "com.example.service";
constexpr std::string_view kUser = "tokens";

// Entries in memory, seen two ways as the Secret Service store is: reads through each view are
// counted, the view without prompts may be "locked", and the first read through it says when it
// has answered.
class TwoViewStore final : public CredentialStore {
public:
    class Quiet final : public CredentialStore {
    public:
        explicit Quiet(TwoViewStore& store) : store_(store) {}
        CredentialResult<void> set_secret(std::string_view s, std::string_view u, std::string_view v) override {
            return store_.entries.set_secret(s, u, v);
        }
        CredentialResult<std::string> get_secret(std::string_view s, std::string_view u) override {
            ++store_.quiet_reads;
            auto got = store_.locked ? std::unexpected(CredentialError::no_storage_access("the keyring is locked"))
                                     : store_.entries.get_secret(s, u);
            if (!store_.answered.exchange(true)) store_.first_quiet_read.set_value();
            return got;
        }
        CredentialResult<void> delete_secret(std::string_view s, std::string_view u) override {
            return store_.entries.delete_secret(s, u);
        }

    private:
        TwoViewStore& store_;
    };

    CredentialResult<void> set_secret(std::string_view s, std::string_view u, std::string_view v) override {
        return entries.set_secret(s, u, v);
    }
    CredentialResult<std::string> get_secret(std::string_view s, std::string_view u) override {
        ++prompting_reads;
        return entries.get_secret(s, u);
    }
    CredentialResult<void> delete_secret(std::string_view s, std::string_view u) override {
        return entries.delete_secret(s, u);
    }
    CredentialStore& without_prompts() override { return quiet; }

    credtest::MemoryCredentialStore entries;
    Quiet quiet{*this};
    std::atomic<bool> locked = false;
    std::atomic<int> prompting_reads = 0;
    std::atomic<int> quiet_reads = 0;
    std::atomic<bool> answered = false;
    std::promise<void> first_quiet_read;
};

struct Started {
    std::shared_ptr<TwoViewStore> inner;
    std::shared_ptr<CredentialStore> store;
};

// The store over `inner`, once its read ahead has answered.
Started start(std::shared_ptr<TwoViewStore> inner) {
    auto read = inner->first_quiet_read.get_future();
    auto store = read_ahead_credential_store(inner, kService, kUser);
    read.wait();
    return {std::move(inner), std::move(store)};
}

std::shared_ptr<TwoViewStore> holding(std::string_view secret) {
    auto inner = std::make_shared<TwoViewStore>();
    inner->entries.put(kService, kUser, std::string(secret));
    return inner;
}

TEST(ReadAheadStore, TheFirstReadTakesTheAnswerReadAheadAndLaterOnesAskTheStore) {
    auto [inner, store] = start(holding("pair-1"));
    EXPECT_EQ(store->get_secret(kService, kUser), "pair-1");
    EXPECT_EQ(inner->prompting_reads, 0);
    EXPECT_EQ(store->get_secret(kService, kUser), "pair-1");
    EXPECT_EQ(inner->prompting_reads, 1);
    EXPECT_EQ(inner->quiet_reads, 1);
}

TEST(ReadAheadStore, NothingStoredIsAnsweredAheadAsWell) {
    auto [inner, store] = start(std::make_shared<TwoViewStore>());
    auto got = store->get_secret(kService, kUser);
    ASSERT_FALSE(got);
    EXPECT_TRUE(got.error().is_no_entry());
    EXPECT_EQ(inner->prompting_reads, 0);
}

TEST(ReadAheadStore, WhereTheReadAheadCouldNotAnswerWithoutTheUserTheFirstReadAsksTheStore) {
    auto inner = holding("pair-1");
    inner->locked = true;
    auto [_, store] = start(inner);
    EXPECT_EQ(store->get_secret(kService, kUser), "pair-1");
    EXPECT_EQ(inner->prompting_reads, 1);
}

// Each write, through either view, after the read ahead has answered: the first read sees it.
TEST(ReadAheadStore, AWriteAfterTheReadBeganMakesTheFirstReadAskTheStore) {
    struct Case {
        const char* name;
        void (*write)(CredentialStore&);
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"set", [](CredentialStore& s) { ASSERT_TRUE(s.set_secret(kService, kUser, "pair-2")); }, "pair-2"},
        {"delete", [](CredentialStore& s) { ASSERT_TRUE(s.delete_secret(kService, kUser)); }, std::nullopt},
        {"set without prompts",
         [](CredentialStore& s) { ASSERT_TRUE(s.without_prompts().set_secret(kService, kUser, "pair-2")); }, "pair-2"},
        {"delete without prompts",
         [](CredentialStore& s) { ASSERT_TRUE(s.without_prompts().delete_secret(kService, kUser)); }, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto [inner, store] = start(holding("pair-1"));
        c.write(*store);
        auto got = store->get_secret(kService, kUser);
        if (c.expected) EXPECT_EQ(got, *c.expected);
        else EXPECT_TRUE(!got && got.error().is_no_entry());
        EXPECT_EQ(inner->prompting_reads, 1);
    }
}

TEST(ReadAheadStore, OtherEntriesAndTheQuietViewGoToTheStore) {
    auto [inner, store] = start(holding("pair-1"));
    inner->entries.put(kService, "other", "key");
    EXPECT_EQ(store->get_secret(kService, "other"), "key");
    EXPECT_EQ(inner->prompting_reads, 1);
    // The quiet view does not take the answer meant for the page's first read.
    EXPECT_EQ(store->without_prompts().get_secret(kService, kUser), "pair-1");
    EXPECT_EQ(inner->quiet_reads, 2);
    EXPECT_EQ(store->get_secret(kService, kUser), "pair-1");
    EXPECT_EQ(inner->prompting_reads, 1);
}

}  // namespace
}  // namespace vantrel
