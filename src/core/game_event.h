#pragma once
// Callback lists for the game's static events.
#include <functional>
#include <map>

namespace hd {

/// A list of callbacks with ids for removal. Raising calls a copy of the list, so a
/// listener may add or remove listeners while it runs.
template <typename... Args>
class GameEvent {
public:
    int Add(std::function<void(Args...)> listener) {
        listeners_[next_] = std::move(listener);
        return next_++;
    }
    void Remove(int id) { listeners_.erase(id); }
    void Raise(Args... args) const {
        auto listeners = listeners_;
        for (auto& [id, listener] : listeners) listener(args...);
    }
    size_t size() const { return listeners_.size(); }
    void Clear() { listeners_.clear(); }

private:
    std::map<int, std::function<void(Args...)>> listeners_;
    int next_ = 1;
};

}  // namespace hd
