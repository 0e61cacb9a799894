// Every object the room shares, made by the assembled game's own factory, takes the remote
// calls the other peers send it: a receiver missing on one kind drops those calls on every
// copy, which a room only shows as things that never happen.
#include "loaded_floor.h"

#include "core/level_objects.h"
#include "enemies/asset_bundle_enemy.h"
#include "platform/net/net.h"

namespace hd::app {
namespace {

TEST(NetworkObjects, EachSharedObjectOfTheGameTakesTheCallsSentToIt) {
    LoadedFloor game("hd-network-objects-profile", 5);
    ASSERT_TRUE(game.ready()) << game.failure();
    auto* network = game.engine->FindSystem<net::NetworkService>();
    ASSERT_NE(network, nullptr);
    ASSERT_NE(Core::enemies.get(), nullptr);
    ASSERT_FALSE(Core::enemies->enemies.empty());
    const std::string enemy = "Enemy/" + Core::enemies->enemiesByName.begin()->first;

    struct Case {
        std::string resource;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"Player",
         {"_AnimSetFloat", "_AnimSetBool", "_AnimSetInt", "_AnimSetTrigget", "_SetLayersWeight",
          "_ChangeWeapon", "_ChangeClothes", "_WaitPlayers", "_WakeUp"}},
        {"OnlineGameController",
         {"AddDictionaryWaitScene", "_RemoveWaitingPlayer", "MoveToScene", "_DisconnectPlayer",
          "_SetActiveMonument"}},
        {enemy,
         {"_AnimSetFloat", "_AnimSetBool", "_AnimSetInt", "_AnimSetTrigget", "_AnimSetSpeed",
          "_SetSpawnPoint", "_DamageMessage", "_showDamage", "_dead", "_switchOnLoot"}},
        {"Loot/Fridge", {"_SetBusy", "_AddItem", "_RemoveItem"}},
        {"Items/PickUp", {"_DropItem", "_DestroyMaster"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resource);
        GameObject* made =
            network->Instantiate(c.resource, Vec3(2, 0, 2), Quat(1, 0, 0, 0),
                                 c.resource == "Player" ? net::ObjectScope::Player : net::ObjectScope::Room);
        ASSERT_NE(made, nullptr);
        const auto* view = made->GetComponent<net::NetworkView>();
        ASSERT_NE(view, nullptr);
        for (const std::string& call : c.calls) EXPECT_TRUE(view->Receives(call)) << call;
    }
    // The level's own spawn point, a view every peer builds with the floor.
    const net::NetworkView* spawn = network->FindView(net::SceneViewKey(level_objects::kSpawn, 0));
    ASSERT_NE(spawn, nullptr);
    EXPECT_TRUE(spawn->Receives("_Spawn"));
}

}  // namespace
}  // namespace hd::app
