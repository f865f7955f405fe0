#pragma once
// A set of byte strings held as their 128-bit keyed hashes in one flat table: 16 bytes a slot
// (between 1.33 and 2.67 slots an entry) however long the strings, so that a set of tens of
// millions stays a fraction of the text it was made from. The hash is SipHash-2-4 under a key drawn
// from the system's random source for each set: no input can be made to collide two strings, and
// chance does so with odds of about n² in 2^129 (for a hundred million strings, 1 in 10^22).

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vantrel::import {

class FingerprintSet {
public:
    FingerprintSet();
    ~FingerprintSet();
    FingerprintSet(FingerprintSet&& o) noexcept;
    FingerprintSet& operator=(FingerprintSet&&) = delete;
    FingerprintSet(const FingerprintSet&) = delete;
    FingerprintSet& operator=(const FingerprintSet&) = delete;

    // Adds `text`; false when it was in the set already.
    bool insert(std::string_view text);
    std::size_t size() const { return size_; }

private:
    struct Slot {
        std::uint64_t low = 0, high = 0;  // both zero: empty
        bool empty() const { return low == 0 && high == 0; }
    };
    Slot fingerprint(std::string_view text) const;
    void grow();

    std::vector<Slot> slots_;
    std::size_t size_ = 0;
    void* mac_ = nullptr;  // the keyed SipHash context, copied for each string
};

}  // namespace vantrel::import
