#pragma once
// A parameterless listener list: button click events, completion actions handed to the
// advertising service or the screen transition.

#include <functional>
#include <utility>
#include <vector>

namespace jf {

/// A list of parameterless listeners; `Invoke` calls each in order of registration.
class ListenerList {
public:
    /// Adds a listener at the end.
    void AddListener(std::function<void()> listener) { listeners.push_back(std::move(listener)); }
    /// Removes every listener.
    void RemoveAllListeners() { listeners.clear(); }
    /// Calls every listener in order. Listeners added during the call run from the next call on.
    void Invoke() const {
        auto snapshot = listeners;
        for (auto& l : snapshot)
            if (l) l();
    }
    /// Number of listeners.
    std::size_t size() const { return listeners.size(); }
    /// True when no listener is registered.
    bool empty() const { return listeners.empty(); }

private:
    std::vector<std::function<void()>> listeners;
};

}  // namespace jf
