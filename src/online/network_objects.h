#pragma once
// The game's network objects, made by resource name on every peer: "Player" (owned by its
// peer; a copy elsewhere), "OnlineGameController" (the room's), and the room objects under
// "Enemy/", "Loot/" and "Items/" through the makers the subsystems give.
#include "platform/core/engine.h"
#include "platform/net/net.h"

#include <functional>
#include <string_view>

namespace hd {

/// Makes the object for the part of a resource name after its folder ("Crate" of "Loot/Crate");
/// null when it cannot (the factory then makes an empty stand-in so ids stay in step).
using RoomObjectMaker = std::function<GameObject*(Engine&, std::string_view name, const net::SpawnInfo&)>;

struct NetworkObjectMakers {
    RoomObjectMaker enemy;
    RoomObjectMaker loot;
    RoomObjectMaker item;
};

/// Sets the service's object factory.
void InstallNetworkObjects(Engine& engine, net::NetworkService& service, NetworkObjectMakers makers);

}  // namespace hd
