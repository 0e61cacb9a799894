/*
 * Links floor generation to the room: publishing is forwarded to the online controller, while
 * reading goes straight to the room's properties. Without a controller a publishing call only logs
 * an error and the properties stay as they were.
 */
#include "online/shelter_network.h"

#include "core/core.h"
#include "online/online_game_controller.h"
#include "platform/core/log.h"

namespace hd {
namespace {

OnlineGameController* Controller() {
    auto* controller = dynamic_cast<OnlineGameController*>(Core::onlineGame.get());
    if (!controller) log::Error("The room's online controller is missing; the floor is not published");
    return controller;
}

}  // namespace

void RoomShelterNetwork::OnStartCreateRooms() {
    if (OnlineGameController* controller = Controller()) controller->OnStartCreateRooms();
}

void RoomShelterNetwork::OnCreateShelterRooms(const std::vector<uint8_t>& bytes) {
    if (OnlineGameController* controller = Controller()) controller->OnCreateShelterRooms(bytes);
}

// Has three outcomes: no value when the property is missing or not a bool, otherwise the published
// true or false.
std::optional<bool> RoomShelterNetwork::isCreated() const {
    const net::NetValue* value = service_.FindRoomProperty("isCreated");
    const bool* created = value ? std::get_if<bool>(value) : nullptr;
    return created ? std::optional<bool>(*created) : std::nullopt;
}

std::optional<std::vector<uint8_t>> RoomShelterNetwork::rooms() const {
    const net::NetValue* value = service_.FindRoomProperty("Rooms");
    const net::Bytes* bytes = value ? std::get_if<net::Bytes>(value) : nullptr;
    // The bytes are copied out, so the result does not depend on the property staying unchanged.
    return bytes ? std::optional<std::vector<uint8_t>>(*bytes) : std::nullopt;
}

// Room scope makes the object the room's own, not that of the peer that creates it.
GameObject* RoomShelterNetwork::InstantiateSceneObject(const std::string& resource, Vec3 position, Quat rotation) {
    return service_.Instantiate(resource, position, rotation, net::ObjectScope::Room);
}

}  // namespace hd
