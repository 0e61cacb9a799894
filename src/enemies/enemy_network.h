#pragma once
// The networking service as enemies see it. Without one (the default) the game is offline and
// this peer simulates every enemy; the online room plugs its own in.
#include "platform/core/object.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace hd {

class Player;

enum class CallTarget { All, Others, MasterClient };

class EnemyNetwork {
public:
    virtual ~EnemyNetwork() = default;
    virtual bool inRoom() const = 0;
    virtual bool isMaster() const = 0;
    /// True where this peer simulates `enemy`: the room's master, so it moves with the master.
    virtual bool isMine(const Component& enemy) const {
        (void)enemy;
        return isMaster();
    }
    /// State-stream messages per second.
    virtual float sendRate() const = 0;
    /// The characters of the room's players (the online controller's list).
    virtual std::vector<Player*> Players() const = 0;
    /// The number every peer knows a player's character by (-1: none), and back; how the
    /// simulating peer names an enemy's target to the copies.
    virtual int PlayerId(const Player& player) const = 0;
    virtual Player* PlayerById(int id) const = 0;
    /// Sends the remote call `method` ("_DamageMessage") on `enemy` with `args`; the receivers
    /// call the method of the same name. Buffered calls reach peers that join later too.
    virtual void Call(Component& enemy, CallTarget target, const std::string& method, nlohmann::ordered_json args,
                      bool buffered = false) = 0;
    /// Creates a shared room object by resource name ("Enemy/Zombie") on every peer.
    virtual GameObject* InstantiateSceneObject(const std::string& resource, Vec3 position, Quat rotation) = 0;
    /// Destroys a shared object on every peer.
    virtual void Destroy(GameObject& object) = 0;

    /// The service in use, or null offline.
    static EnemyNetwork* Current() { return current_; }
    static void SetCurrent(EnemyNetwork* network) { current_ = network; }

private:
    static inline EnemyNetwork* current_ = nullptr;
};

/// True when this peer is in an online room.
inline bool EnemiesOnline() {
    EnemyNetwork* n = EnemyNetwork::Current();
    return n && n->inRoom();
}

/// True when this peer decides for level objects: offline, or the master of the room.
inline bool SimulatesLevel() {
    EnemyNetwork* n = EnemyNetwork::Current();
    return !n || !n->inRoom() || n->isMaster();
}

/// True when this peer simulates `enemy`: offline, or where its network object is mine.
inline bool SimulatesEnemy(const Component& enemy) {
    EnemyNetwork* n = EnemyNetwork::Current();
    return !n || !n->inRoom() || n->isMine(enemy);
}

}  // namespace hd
