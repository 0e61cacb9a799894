#include "online/world_network.h"

#include "core/core.h"
#include "online/online_game_controller.h"
#include "player/player.h"

namespace hd {
namespace {

template <typename T>
const T* Property(const net::NetworkService& service, const char* key) {
    const net::NetValue* value = service.FindRoomProperty(key);
    return value ? std::get_if<T>(value) : nullptr;
}

}  // namespace

std::optional<int> RoomWorldNetwork::Map() const {
    const int32_t* map = Property<int32_t>(service_, "Map");
    return map ? std::optional<int>(*map) : std::nullopt;
}

float RoomWorldNetwork::TimeOfDay() const {
    const float* time = Property<float>(service_, "TimeOfDay");
    return time ? *time : 0;
}

DayType RoomWorldNetwork::TypeDay() const {
    const int32_t* type = Property<int32_t>(service_, "TypeDay");
    return type && *type == int32_t(DayType::Moon) ? DayType::Moon : DayType::Sun;
}

void RoomWorldNetwork::OnCreateOpenWorld(int indexMap) {
    if (auto* controller = dynamic_cast<OnlineGameController*>(Core::onlineGame.get()))
        controller->OnCreateOpenWorld(indexMap);
}

GameObject* RoomWorldNetwork::InstantiateSceneObject(const std::string& resource, Vec3 position, Quat rotation) {
    return service_.Instantiate(resource, position, rotation, net::ObjectScope::Room);
}

void RoomWorldNetwork::SetActiveMonument(int index, bool value) {
    if (auto* controller = dynamic_cast<OnlineGameController*>(Core::onlineGame.get()))
        controller->SetActiveMonument(index, value);
}

void RoomWorldNetwork::SendExplode(int barrel) {
    if (auto* controller = dynamic_cast<OnlineGameController*>(Core::onlineGame.get())) controller->ExplodeBarrel(barrel);
}

std::vector<Vec3> RoomWorldNetwork::OtherPlayers() const {
    std::vector<Vec3> positions;
    auto* controller = dynamic_cast<OnlineGameController*>(Core::onlineGame.get());
    if (!controller) return positions;
    const LocalPlayer* local = Core::player.get();
    for (const auto& [actor, player] : controller->playerPawns)
        if (const Player* p = player.get(); p && static_cast<const LocalPlayer*>(p) != local)
            positions.push_back(p->transform().position());
    return positions;
}

}  // namespace hd
