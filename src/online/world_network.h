#pragma once
// The room as the open world sees it: the master publishes the map index and the day clock
// and opens the room to the list; the others read them from the room's properties.
#include "openworld/world_host.h"
#include "platform/net/net.h"

namespace hd {

class RoomWorldNetwork final : public WorldNetwork {
public:
    explicit RoomWorldNetwork(net::NetworkService& service) : service_(service) {}

    bool inRoom() const override { return !service_.offlineMode() && service_.inRoom(); }
    bool isMaster() const override { return service_.isMasterClient(); }
    std::optional<int> Map() const override;
    float TimeOfDay() const override;
    DayType TypeDay() const override;
    void OnCreateOpenWorld(int indexMap) override;
    GameObject* InstantiateSceneObject(const std::string& resource, Vec3 position, Quat rotation) override;
    void SetActiveMonument(int index, bool value) override;
    void ShareMonument(GameObject& monument, int placed) override;
    void MonumentShown(GameObject& monument, bool shown) override;
    std::vector<Vec3> OtherPlayers() const override;

private:
    net::NetworkService& service_;
};

}  // namespace hd
