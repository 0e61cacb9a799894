#pragma once
// The room as enemies see it: the master simulates every enemy and streams it; the other
// peers hold copies that follow the stream and the calls. Enemies are the room's shared
// objects "Enemy/<template>"; when the master leaves, the new master takes them over (each
// enemy asks whether it is mine every frame).
#include "enemies/enemy_network.h"
#include "platform/net/net.h"

#include <string_view>

namespace hd {

class RoomEnemyNetwork final : public EnemyNetwork {
public:
    RoomEnemyNetwork(Engine& engine, net::NetworkService& service) : engine_(engine), service_(service) {}

    bool inRoom() const override { return !service_.offlineMode() && service_.inRoom(); }
    bool isMaster() const override { return service_.isMasterClient(); }
    bool isMine(const Component& enemy) const override;
    float sendRate() const override { return float(service_.sendRate()); }
    std::vector<Player*> Players() const override;
    int PlayerId(const Player& player) const override;
    Player* PlayerById(int id) const override;
    void Call(Component& enemy, CallTarget target, const std::string& method, nlohmann::ordered_json args,
              bool buffered) override;
    GameObject* InstantiateSceneObject(const std::string& resource, Vec3 position, Quat rotation) override;
    void Destroy(GameObject& object) override;

private:
    Engine& engine_;
    net::NetworkService& service_;
};

/// The maker of "Enemy/<name>" network objects: the catalogue's enemy with its network view,
/// whose calls and stream reach it; null when the catalogue cannot make it.
GameObject* MakeRoomEnemy(Engine& engine, std::string_view name, const net::SpawnInfo& spawn);

}  // namespace hd
