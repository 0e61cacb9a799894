#pragma once
// Shelter crates in a room are looted once for the whole room: the first peer to open a crate
// takes what is in it. An opening goes to the master ("_LootContainer" with the crate's key),
// which records the first opener of each crate in the room property "Looted"; every other peer
// empties that crate and stops offering it, late joiners too. A peer other than the master
// shows a crate it opens empty until the master's record names it, so of two peers opening one
// crate within a round trip only the one the master heard first gets what it holds. The master
// clears the record when the room leaves the floor.
#include "core/fast_item.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/net/net.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace hd {

class Engine;
class ObjectInventory;

class SharedLoot {
public:
    explicit SharedLoot(net::NetworkService& service) : service_(service) {}

    /// A crate's key: its floor and its place in centimetres, the same on every peer.
    static std::string KeyOf(const std::string& floor, Vec3 position);
    /// The key of `crate` when it is a shelter crate of the current floor; empty otherwise.
    static std::string KeyOf(const ObjectInventory& crate);
    /// The peer the master recorded as the looter of `key`.
    std::optional<int> LooterOf(const std::string& key) const;

    /// The local player opens `crate`: emptied first when another peer looted it, else claimed
    /// (sent to the master on the controller's view `view`).
    void Opened(ObjectInventory& crate, net::NetworkView& view);
    /// The same for a crate known by `key`.
    void Opened(ObjectInventory& crate, const std::string& key, net::NetworkView& view);
    /// Master: `actor` opened the crate `key`; the first opener stays. False when already taken.
    bool Claim(const std::string& key, int actor);
    /// Crates opened here and waiting for the master's record get their contents back once it
    /// names this peer; those another peer took stay empty.
    void Settle();
    /// A new master has not heard the claims still waiting: they go to it again.
    void MasterChanged(net::NetworkView& view);
    bool waiting() const { return !held_.empty(); }
    /// Empties and stops offering the crates of this floor that other peers looted.
    void Apply(Engine& engine);

private:
    /// Empties `crate` when another peer looted it; true when it did.
    bool TakenElsewhere(ObjectInventory& crate, const std::string& key);
    /// Sends the claim to the master, or records it when this peer is the master.
    void SendClaim(const std::string& key, net::NetworkView& view);

    /// What a crate opened here held, kept aside until the master decides.
    struct Held {
        Ref<ObjectInventory> crate;
        std::vector<FastItem> items;
    };
    std::map<std::string, Held> held_;
    net::NetworkService& service_;
};

}  // namespace hd
