#pragma once
// Level-change requests counted by the room's master: one request per player, counted only
// while that player is still in the room, so a repeat, a stray withdrawal or a leaver cannot
// move the room early or hold it forever.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hd {

/// How many players wait for one level. Two records are equal when their levels are.
struct WaitPlayer {
    std::string scene;
    int nnplayer = 0;
    bool operator==(const WaitPlayer& other) const { return scene == other.scene; }
};

class WaitingTable {
public:
    /// `actor` asks for `level`; a later request of the same actor replaces its earlier one.
    void Add(int actor, const std::string& level);
    /// `actor` withdraws its request for `level` (nothing if it asked for another or none).
    void Remove(int actor, const std::string& level);
    /// `actor` left the room.
    void Forget(int actor);
    void Clear() { requests_.clear(); }

    /// The level that every one of `present` asks for, if they all ask for the same one.
    std::optional<std::string> Complete(const std::vector<int>& present) const;
    /// The counts per level among `present`, in order of level name.
    std::vector<WaitPlayer> Counts(const std::vector<int>& present) const;
    /// The level `actor` asks for; empty when none.
    std::string LevelOf(int actor) const;

    /// The requests as the master publishes them in the room property "Waiting": one
    /// "<actor> <level>" line per request.
    std::string Text() const;
    /// Reads that text; malformed lines are skipped.
    static WaitingTable FromText(std::string_view text);
    bool operator==(const WaitingTable&) const = default;

private:
    std::map<int, std::string> requests_;
};

}  // namespace hd
