/*
 * Keeps the latest requested level per actor and answers questions about it for a given list of
 * present players. Actors outside that list may still have requests here, but they do not affect
 * the answers.
 */
#include "online/wait_players.h"

#include "online/actor_lines.h"

#include <algorithm>

namespace hd {

void WaitingTable::Add(int actor, const std::string& level) { requests_[actor] = level; }

// The level is compared so that a withdrawal of A arriving after a request for B leaves B
// standing.
void WaitingTable::Remove(int actor, const std::string& level) {
    auto it = requests_.find(actor);
    if (it != requests_.end() && it->second == level) requests_.erase(it);
}

void WaitingTable::Forget(int actor) { requests_.erase(actor); }

// With requests 1:A, 2:A, 3:B, the present players {1, 2} give A, while {1, 2, 3} give nothing. An
// empty list gives nothing too, and must be caught before front().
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

std::string WaitingTable::LevelOf(int actor) const {
    auto it = requests_.find(actor);
    return it == requests_.end() ? std::string() : it->second;
}

std::string WaitingTable::Text() const {
    return ActorLinesText(std::vector<ActorLine>(requests_.begin(), requests_.end()));
}

// If an actor appears on several lines, the last one wins.
WaitingTable WaitingTable::FromText(std::string_view text) {
    WaitingTable table;
    for (auto& [actor, level] : ReadActorLines(text)) table.requests_[actor] = std::move(level);
    return table;
}

}  // namespace hd
