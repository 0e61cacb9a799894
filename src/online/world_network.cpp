/*
 * Lets the open world read the room's properties and act on the room through the online controller
 * or the networking service. Reads fall back to a default when a property is missing or has
 * another type. Calls that need the controller do nothing without it. A monument must pass through
 * ShareMonument to get its network view before MonumentShown can announce its state.
 */
#include "online/world_network.h"

#include "core/core.h"
#include "core/level_objects.h"
#include "online/online_game_controller.h"
#include "platform/core/log.h"
#include "player/player.h"

namespace hd {
namespace {

// The stored type must match exactly: an int32_t property asked for as float gives null, just like
// a missing one.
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

// Any number other than Moon's reads as Sun, so an unknown value never becomes an invalid DayType.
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

// The view's key is built from `placed`, so every peer must pass the same index for the same
// monument. Indexes outside 0 to 65535 are refused.
void RoomWorldNetwork::ShareMonument(GameObject& monument, int placed) {
    if (placed < 0 || placed >= 65536) return;
    net::NetworkView* view =
        service_.AddSceneView(monument, net::SceneViewKey(level_objects::kMonument, uint32_t(placed)));
    if (!view) return;
    // Whether it shows is the master's word (it counts the peers' requests).
    view->RegisterRpc("_SetActive", [this, &monument](const net::NetArgs& args, const net::MessageInfo& info) {
        const bool* shown = net::ArgAt<bool>(args, 0);
        if (!shown || args.size() != 1 || info.senderActor != service_.masterActor())
            return log::Error("\"_SetActive\" for monument {} from player {} ignored: only the master's (shown) counts",
                              monument.name(), info.senderActor);
        monument.SetActive(*shown);
    });
}

// The call goes to the others only, so the master's own copy has to be switched by the caller. It
// is buffered so that later joiners receive the state as well.
void RoomWorldNetwork::MonumentShown(GameObject& monument, bool shown) {
    net::NetworkView* view = monument.GetComponent<net::NetworkView>();
    if (view && view->service() && inRoom() && isMaster())
        service_.Rpc(*view, "_SetActive", net::RpcTarget::Others, {shown}, true);
}

std::vector<Vec3> RoomWorldNetwork::OtherPlayers() const {
    std::vector<Vec3> positions;
    auto* controller = dynamic_cast<OnlineGameController*>(Core::onlineGame.get());
    if (!controller) return positions;
    const LocalPlayer* local = Core::player.get();
    // A pawn reference may be empty when its object is gone; such entries are skipped.
    for (const auto& [actor, player] : controller->playerPawns)
        if (const Player* p = player.get(); p && static_cast<const LocalPlayer*>(p) != local)
            positions.push_back(p->transform().position());
    return positions;
}

}  // namespace hd
