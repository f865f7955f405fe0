#include "records/record_queries.hpp"

#include <openssl/rand.h>
#include <pthread.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace vantrel {

namespace {

// Counts the forks this process has been the child of. A child's block of random bytes is its
// parent's copy: the count tells the child to draw afresh, for the price of reading one number
// (asking for the process id is a system call each time, and ids are made by the hundred thousand).
std::atomic<std::uint64_t> forks_since_start{0};

std::uint64_t fork_count() {
    static const bool registered = [] {
        if (::pthread_atfork(nullptr, nullptr, [] { forks_since_start.fetch_add(1, std::memory_order_relaxed); }) != 0)
            throw std::runtime_error("no fork handler");
        return true;
    }();
    (void)registered;
    return forks_since_start.load(std::memory_order_relaxed);
}

// Random bytes drawn a block at a time: one call into the random source costs as much as writing a
// row, and an import writes hundreds of thousands. A block is never used by two threads, nor by
// the child of a fork (which would repeat its parent's ids).
class RandomBlock {
public:
    void take(std::uint8_t* out, std::size_t n) {
        if (used_ + n > bytes_.size() || drawn_at_ != fork_count()) refill();
        std::memcpy(out, bytes_.data() + used_, n);
        // What was handed out is not kept.
        std::memset(bytes_.data() + used_, 0, n);
        used_ += n;
    }

private:
    void refill() {
        drawn_at_ = fork_count();
        // Without a working random source no id would be unique: nothing sensible can go on.
        if (RAND_bytes(bytes_.data(), static_cast<int>(bytes_.size())) != 1) throw std::runtime_error("no random source");
        used_ = 0;
    }

    std::array<std::uint8_t, 4096> bytes_{};
    std::size_t used_ = sizeof(bytes_);
    std::uint64_t drawn_at_ = 0;
};

}  // namespace

std::string new_record_id() {
    std::array<std::uint8_t, 16> b{};
    thread_local RandomBlock random;
    random.take(b.data(), b.size());
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0f) | 0x40);  // version 4
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3f) | 0x80);  // RFC 4122 variant
    static constexpr char hex[] = "0123456789abcdef";
    // Written in place: an import asks for one id a row.
    std::string out(36, '-');
    std::size_t at = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) ++at;
        out[at++] = hex[b[i] >> 4];
        out[at++] = hex[b[i] & 0x0f];
    }
    return out;
}

Result<void> delete_by_id(DatabaseConnection& db, std::string_view table, const std::string& id) {
    return db.with_lock([&](Connection& conn) -> Result<void> {
        if (auto r = conn.execute(fmt::format("DELETE FROM {} WHERE id = ?1", table), id); !r)
            return std::unexpected(database_failure(r.error()));
        return {};
    });
}

}  // namespace vantrel
