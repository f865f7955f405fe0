#pragma once
// The time as the application sees it. Bodies that decide by the date (expiry states, token
// lifetimes, probe deadlines, the rates of a true cost) take a Clock so that tests can pin it;
// everything else may use the system clock directly.

#include <chrono>

namespace vantrel {

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::system_clock::time_point now() const = 0;
};

class SystemClock final : public Clock {
public:
    std::chrono::system_clock::time_point now() const override { return std::chrono::system_clock::now(); }
};

// Today on `clock` as the application counts days: the UTC calendar date, whatever the local zone.
inline std::chrono::sys_days utc_today(const Clock& clock) {
    return std::chrono::floor<std::chrono::days>(clock.now());
}

// A clock that stands still until moved: for tests.
class FixedClock final : public Clock {
public:
    explicit FixedClock(std::chrono::system_clock::time_point at) : at_(at) {}
    std::chrono::system_clock::time_point now() const override { return at_; }
    void set(std::chrono::system_clock::time_point at) { at_ = at; }

private:
    std::chrono::system_clock::time_point at_;
};

}  // namespace vantrel
