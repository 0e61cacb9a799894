#pragma once
// The room as a shelter floor sees it: the master publishes the layout through the room's
// online controller, the others read it from the room's properties.
#include "platform/net/net.h"
#include "shelter/shelter_host.h"

namespace hd {

class RoomShelterNetwork final : public shelter::ShelterNetwork {
public:
    explicit RoomShelterNetwork(net::NetworkService& service) : service_(service) {}

    bool inRoom() const override { return !service_.offlineMode() && service_.inRoom(); }
    bool isMaster() const override { return service_.isMasterClient(); }
    void OnStartCreateRooms() override;
    void OnCreateShelterRooms(const std::vector<uint8_t>& bytes) override;
    std::optional<bool> isCreated() const override;
    std::optional<std::vector<uint8_t>> rooms() const override;
    GameObject* InstantiateSceneObject(const std::string& resource, Vec3 position, Quat rotation) override;

private:
    net::NetworkService& service_;
};

}  // namespace hd
