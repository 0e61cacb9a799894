/*
 * Installs one factory that turns a resource name into a game object. Players and the room's
 * controller are built here, while names under the three folders go to the makers passed in. The
 * factory returns a reference, so every path must yield an object: a failed or unknown one is
 * logged and replaced by an empty object bearing the resource name.
 */
#include "online/network_objects.h"

#include "online/online_game_controller.h"
#include "platform/core/log.h"
#include "platform/render/mesh.h"
#include "player/player.h"
#include "player/player_character.h"

#include <algorithm>
#include <iterator>

namespace hd {
namespace {

GameObject& StandIn(Engine& engine, std::string_view resource) {
    return engine.CreateObject(std::string(resource));
}

/// Team-mates wear their own jacket colour, by their place in the room, so each is told apart
/// from this player's own (blue) character at a glance.
Color TeamMateJacket(int actorNumber) {
    static constexpr Color kJackets[] = {
        {0.8f, 0.2f, 0.7f, 1}, {0.9f, 0.5f, 0.1f, 1}, {0.25f, 0.7f, 0.3f, 1}, {0.85f, 0.8f, 0.2f, 1}};
    // Actor numbers start at 1 and the colours repeat after four: actor 2 gives index 1, and actor
    // 5 gives 4 % 4 = 0, the same as actor 1. The max keeps a number of 0 or less from becoming a
    // huge index.
    return kJackets[size_t(std::max(actorNumber - 1, 0)) % std::size(kJackets)];
}

void WearTeamMateJacket(Player& player, int actorNumber) {
    const Color jacket = TeamMateJacket(actorNumber);
    // The body's materials are the character's own, so recolouring one changes only this copy.
    for (MeshRenderer* renderer : player.gameObject().GetComponentsInChildren<MeshRenderer>(true))
        for (const std::shared_ptr<Material>& material : renderer->materials)
            if (material && material->name == "PlayerJacket") material->color = jacket;
    // A jacket worn over the body would hide it: those take the colour too.
    TintJackets(player, jacket);
}

GameObject& MakePlayer(Engine& engine, net::NetworkService& service, const net::SpawnInfo& spawn) {
    auto player = CreatePlayerCharacter(engine, spawn.position);
    if (!player) {
        log::Error("The player character cannot be made: {}", player.error());
        return StandIn(engine, "Player");
    }
    GameObject& object = (*player)->gameObject();
    object.AddComponent<net::NetworkView>();
    (*player)->AttachNetwork();
    (*player)->remoteCopy = !service.offlineMode() && spawn.ownerActor != service.localPlayer().actorNumber;
    // `remoteCopy` is true only online and for another peer's character, so the player's own
    // character keeps its colours.
    if ((*player)->remoteCopy) WearTeamMateJacket(**player, spawn.ownerActor);
    return object;
}

GameObject& MakeController(Engine& engine, net::NetworkService& service) {
    GameObject& object = engine.CreateObject("OnlineGameController");
    // The view goes on first because OnlineGameController's Awake looks for it and registers no
    // remote calls without one.
    object.AddComponent<net::NetworkView>();
    object.AddComponent<OnlineGameController>(service);
    return object;
}

GameObject& MakeRoomObject(Engine& engine, const RoomObjectMaker& maker, std::string_view resource,
                           std::string_view name, const net::SpawnInfo& spawn) {
    if (maker)
        if (GameObject* made = maker(engine, name, spawn)) return *made;
    log::Error("Network object '{}' cannot be made here; an empty stand-in keeps its place", resource);
    return StandIn(engine, resource);
}

}  // namespace

void InstallNetworkObjects(Engine& engine, net::NetworkService& service, NetworkObjectMakers makers) {
    // The engine and service are captured by reference and must outlive the factory; the makers
    // are moved into it.
    service.SetObjectFactory([&engine, &service, makers = std::move(makers)](
                                 std::string_view resource, const net::SpawnInfo& spawn) -> GameObject& {
        if (resource == "Player") return MakePlayer(engine, service, spawn);
        if (resource == "OnlineGameController") return MakeController(engine, service);
        // A name shorter than the folder is no problem, since substr stops at its end. The numbers
        // 6 and 5 below are the folder lengths with their slash, so "Items/Axe" passes "Axe" on; a
        // renamed folder needs its number changed too.
        const auto in = [&](std::string_view folder) { return resource.substr(0, folder.size()) == folder; };
        if (in("Enemy/")) return MakeRoomObject(engine, makers.enemy, resource, resource.substr(6), spawn);
        if (in("Loot/")) return MakeRoomObject(engine, makers.loot, resource, resource.substr(5), spawn);
        if (in("Items/")) return MakeRoomObject(engine, makers.item, resource, resource.substr(6), spawn);
        log::Error("Unknown network object '{}'; an empty stand-in keeps its place", resource);
        return StandIn(engine, resource);
    });
}

}  // namespace hd
