#include "online/wait_players.h"

#include <algorithm>

namespace hd {

void WaitingTable::Add(int actor, const std::string& level) { requests_[actor] = level; }

void WaitingTable::Remove(int actor, const std::string& level) {
    auto it = requests_.find(actor);
    if (it != requests_.end() && it->second == level) requests_.erase(it);
}

void WaitingTable::Forget(int actor) { requests_.erase(actor); }

std::optional<std::string> WaitingTable::Complete(const std::vector<int>& present) const {
    if (present.empty()) return std::nullopt;
    auto first = requests_.find(present.front());
    if (first == requests_.end()) return std::nullopt;
    for (int actor : present) {
        auto it = requests_.find(actor);
        if (it == requests_.end() || it->second != first->second) return std::nullopt;
    }
    return first->second;
}

std::vector<WaitPlayer> WaitingTable::Counts(const std::vector<int>& present) const {
    std::map<std::string, int> counts;
    for (int actor : present)
        if (auto it = requests_.find(actor); it != requests_.end()) ++counts[it->second];
    std::vector<WaitPlayer> out;
    for (const auto& [scene, n] : counts) out.push_back({scene, n});
    return out;
}

}  // namespace hd
