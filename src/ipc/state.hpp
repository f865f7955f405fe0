#pragma once
// Managed state: long-lived shared services registered once by type at start-up
// and borrowed by commands for the length of a call.

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <typeindex>
#include <unordered_map>
#include <utility>

namespace vantrel::ipc {

class StateRegistry {
public:
    // Registers `state` under its type; a second registration of the same type
    // is refused (returns false) and leaves the first in place.
    template <class T>
    bool manage(std::shared_ptr<T> state) {
        std::unique_lock lock(mutex_);
        return states_.try_emplace(std::type_index(typeid(T)), std::shared_ptr<void>(std::move(state))).second;
    }

    // The registered object of type T, or nullptr when none was registered.
    template <class T>
    T* get() const {
        std::shared_lock lock(mutex_);
        const auto it = states_.find(std::type_index(typeid(T)));
        return it == states_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

private:
    mutable std::shared_mutex mutex_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

}  // namespace vantrel::ipc
