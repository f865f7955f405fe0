#include "services/read_ahead_store.hpp"

#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace vantrel {
namespace {

// The read ahead and whether it may still answer. Shared with the thread that reads.
struct Ahead {
    std::string service;
    std::string user;
    std::mutex mutex;
    std::optional<std::shared_future<CredentialResult<std::string>>> answer;  // gone once used or stale

    bool is_entry(std::string_view s, std::string_view u) const { return s == service && u == user; }
    void forget() {
        std::lock_guard lock(mutex);
        answer.reset();
    }
    std::optional<std::shared_future<CredentialResult<std::string>>> take() {
        std::lock_guard lock(mutex);
        return std::exchange(answer, std::nullopt);
    }
};

// Writes through either view make the read ahead stale; the first read of the entry through the
// view that may prompt (the page's) takes it.
class ReadAheadView final : public CredentialStore {
public:
    ReadAheadView(CredentialStore& inner, std::shared_ptr<Ahead> ahead, bool takes)
        : inner_(inner), ahead_(std::move(ahead)), takes_(takes) {}

    CredentialResult<void> set_secret(std::string_view service, std::string_view user,
                                      std::string_view secret) override {
        if (ahead_->is_entry(service, user)) ahead_->forget();
        return inner_.set_secret(service, user, secret);
    }
    CredentialResult<std::string> get_secret(std::string_view service, std::string_view user) override {
        if (takes_ && ahead_->is_entry(service, user)) {
            if (auto answer = ahead_->take()) {
                // The read is the same work this call would do, and bounded as it is.
                const auto& got = answer->get();
                if (got || got.error().is_no_entry()) return got;
            }
        }
        return inner_.get_secret(service, user);
    }
    CredentialResult<void> delete_secret(std::string_view service, std::string_view user) override {
        if (ahead_->is_entry(service, user)) ahead_->forget();
        return inner_.delete_secret(service, user);
    }

private:
    CredentialStore& inner_;
    std::shared_ptr<Ahead> ahead_;
    bool takes_;
};

class ReadAheadStore final : public CredentialStore {
public:
    ReadAheadStore(std::shared_ptr<CredentialStore> inner, std::shared_ptr<Ahead> ahead)
        : inner_(std::move(inner)), prompting_(*inner_, ahead, true), quiet_(inner_->without_prompts(), ahead, false) {}

    CredentialResult<void> set_secret(std::string_view service, std::string_view user,
                                      std::string_view secret) override {
        return prompting_.set_secret(service, user, secret);
    }
    CredentialResult<std::string> get_secret(std::string_view service, std::string_view user) override {
        return prompting_.get_secret(service, user);
    }
    CredentialResult<void> delete_secret(std::string_view service, std::string_view user) override {
        return prompting_.delete_secret(service, user);
    }
    CredentialStore& without_prompts() override { return quiet_; }

private:
    std::shared_ptr<CredentialStore> inner_;
    ReadAheadView prompting_;
    ReadAheadView quiet_;
};

}  // namespace

std::shared_ptr<CredentialStore> read_ahead_credential_store(std::shared_ptr<CredentialStore> inner,
                                                             std::string_view service, std::string_view user) {
    auto ahead = std::make_shared<Ahead>();
    ahead->service = service;
    ahead->user = user;
    std::packaged_task<CredentialResult<std::string>()> read(
        [inner, ahead] { return inner->without_prompts().get_secret(ahead->service, ahead->user); });
    ahead->answer = read.get_future().share();
    // The thread holds the store it reads, so the read outlives any caller.
    std::thread(std::move(read)).detach();
    return std::make_shared<ReadAheadStore>(std::move(inner), std::move(ahead));
}

}  // namespace vantrel
