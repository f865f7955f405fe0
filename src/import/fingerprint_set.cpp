/*
 * Keeps a set by open addressing: a text is reduced to a 128-bit digest, the digest's low half
 * picks a starting slot, and the search steps forward, wrapping at the end, until it meets the
 * same digest or an empty slot. Nothing is ever removed, so an empty slot proves the digest
 * absent.
 */
#include "import/fingerprint_set.hpp"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <utility>

namespace vantrel::import {

namespace {

// Returns a context already keyed, which the caller must free.
EVP_MAC_CTX* keyed_siphash(const unsigned char (&key)[16]) {
    EVP_MAC* mac = EVP_MAC_fetch(nullptr, "SIPHASH", nullptr);
    if (!mac) throw std::runtime_error("SipHash is not available");
    EVP_MAC_CTX* ctx = EVP_MAC_CTX_new(mac);
    EVP_MAC_free(mac);  // the context keeps its own reference
    unsigned int size = 16;
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_SIZE, &size), OSSL_PARAM_construct_end()};
    if (!ctx || EVP_MAC_init(ctx, key, sizeof key, params) != 1) {
        EVP_MAC_CTX_free(ctx);
        throw std::runtime_error("SipHash failed");
    }
    return ctx;
}

}  // namespace

// The table starts at a power of two and only doubles, so size - 1 works as a bit mask.
FingerprintSet::FingerprintSet() : slots_(1024) {
    unsigned char key[16];
    if (RAND_bytes(key, sizeof key) != 1) throw std::runtime_error("no random source");
    mac_ = keyed_siphash(key);
}

FingerprintSet::~FingerprintSet() { EVP_MAC_CTX_free(static_cast<EVP_MAC_CTX*>(mac_)); }

// The source keeps a null context, so the keyed one is freed once.
FingerprintSet::FingerprintSet(FingerprintSet&& o) noexcept
    : slots_(std::move(o.slots_)), size_(std::exchange(o.size_, 0)), mac_(std::exchange(o.mac_, nullptr)) {}

FingerprintSet::Slot FingerprintSet::fingerprint(std::string_view text) const {
    // A copy of the keyed context costs less than keying it again.
    EVP_MAC_CTX* ctx = EVP_MAC_CTX_dup(static_cast<const EVP_MAC_CTX*>(mac_));
    unsigned char digest[16] = {};
    std::size_t written = 0;
    const bool ok = ctx && EVP_MAC_update(ctx, reinterpret_cast<const unsigned char*>(text.data()), text.size()) == 1 &&
                    EVP_MAC_final(ctx, digest, &written, sizeof digest) == 1 && written == sizeof digest;
    EVP_MAC_CTX_free(ctx);
    if (!ok) throw std::runtime_error("SipHash failed");
    Slot slot;
    for (int k = 7; k >= 0; --k) slot.low = (slot.low << 8) | digest[k];
    for (int k = 15; k >= 8; --k) slot.high = (slot.high << 8) | digest[k];
    if (slot.empty()) slot.high = 1;  // zero marks an empty slot
    return slot;
}

// Every entry is placed anew because the mask gains a bit: low = 1500 starts at 476 of 1024 slots
// but at 1500 of 2048. Stored digests are distinct, so none are compared.
void FingerprintSet::grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
        if (s.empty()) continue;
        std::size_t at = s.low & mask;
        while (!slots_[at].empty()) at = (at + 1) & mask;
        slots_[at] = s;
    }
}

// Growth comes before the search: 1024 slots take 768 entries, and the next call doubles them,
// even for a duplicate.
bool FingerprintSet::insert(std::string_view text) {
    const Slot slot = fingerprint(text);
    // At most three quarters full, so that a probe stays short.
    if ((size_ + 1) * 4 > slots_.size() * 3) grow();
    const std::size_t mask = slots_.size() - 1;
    // Ends because empty slots always remain.
    for (std::size_t at = slot.low & mask;; at = (at + 1) & mask) {
        Slot& s = slots_[at];
        if (s.empty()) {
            s = slot;
            ++size_;
            return true;
        }
        if (s.low == slot.low && s.high == slot.high) return false;
    }
}

}  // namespace vantrel::import
