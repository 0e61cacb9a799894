// Shared bodies, containers and dropped items between two client engines in one room on the
// real room server (127.0.0.1); every wait is bounded.
#include "core/core.h"
#include "items/catalogue.h"
#include "items/container.h"
#include "items/world_item.h"
#include "online/inventory_network.h"
#include "online/rigidbody_network.h"
#include "online/world_item_network.h"
#include "platform/physics/physics.h"
#include "server_process.h"
#include "test_peer.h"

#include <gtest/gtest.h>

namespace hd {
namespace {

using net::testing::PumpFor;
using net::testing::PumpUntil;
using net::testing::TestPeer;

/// Builds the room's objects the same way on both peers: "Crate" is a body with a container,
/// "Items/…" the game's own shared pick-up.
void InstallFactory(TestPeer& peer) {
    // Physics goes into each peer's own engine, because both peers hold a body for the same
    // network object. This runs before a peer enters a room: joining can deliver existing objects,
    // and the factory has to be there to build them.
    peer.engine.AddSystem<PhysicsWorld>(peer.engine);
    peer.net.SetObjectFactory([&peer](std::string_view resource, const net::SpawnInfo& spawn) -> GameObject& {
        // The prefix "Items/" is six characters, so substr(6) leaves the bare item name. The
        // result is dereferenced at once, so the maker has to return an object here.
        if (resource.starts_with("Items/")) return *MakeNetworkWorldItem(peer.engine, resource.substr(6), spawn);
        // Every other resource name gives the same object, so the "Bag" of the body test is a
        // crate in all but its name.
        GameObject& object = peer.engine.CreateObject(std::string(resource));
        object.AddComponent<net::NetworkView>();
        object.AddComponent<BoxCollider>();
        // Without gravity a body keeps the height the test gave it, so positions can be compared
        // to a hundredth of a unit.
        object.AddComponent<Rigidbody>().SetUseGravity(false);
        object.AddComponent<RigidbodyNetwork>();
        // As on a shelter piece, the container comes after its network side.
        object.AddComponent<InventoryNetwork>();
        object.AddComponent<ObjectInventory>().nameShow = "Crate";
        return object;
    });
}

// Anna creates the room and is its master, Boris joins as an ordinary player. The tests act on one
// engine, pump both, then look at the other's copy, found by the view id the two share.
class RoomSync : public ::testing::Test {
protected:
    // Declared before the peers, so it is destroyed after them and outlives their connections.
    net::testing::ServerProcess server{{"--services", "off"}};
    TestPeer master{"Anna"}, guest{"Boris"};
    InventoryScript* catalogue = nullptr;

    void SetUp() override {
        ASSERT_NE(server.port(), 0) << server.Log();
        catalogue = &master.engine.CreateObject("InventoryScript").AddComponent<InventoryScript>();
        auto loaded = catalogue->Load();
        ASSERT_TRUE(loaded) << loaded.error();
        InstallFactory(master);
        InstallFactory(guest);
        ASSERT_TRUE(master.CreateRoom(server.port(), net::testing::RoomNameJson("Sync", ""), net::testing::ForPlayers(4)));
        ASSERT_TRUE(guest.JoinRoom(server.port(), master.net.room()->id));
    }

    /// The guest's copy of a view the master knows.
    GameObject* GuestCopy(uint32_t viewId) {
        // The result of the pump is not passed on: when the wait runs out this returns null, so
        // callers check the pointer before using it.
        GameObject* copy = nullptr;
        PumpUntil({&master, &guest}, [&] {
            net::NetworkView* view = guest.net.FindView(viewId);
            return (copy = view ? &view->gameObject() : nullptr) != nullptr;
        });
        return copy;
    }
    FastItem Item(const char* name, int count = 1) {
        const auto* kind = catalogue->FindByName(std::string("Item.") + name);
        // A helper that returns a value cannot use ASSERT, so a missing name is recorded as a
        // failure and FastItem::none stands in, which avoids reading through a null kind.
        EXPECT_NE(kind, nullptr) << name;
        FastItem item = kind ? kind->GetFastItem(master.engine.random()) : FastItem::none;
        item.count = count;
        return item;
    }
};

TEST_F(RoomSync, BodyCopiesFollowOnlyThePeerThatDecidesForThem) {
    GameObject* crate = master.net.Instantiate("Crate", Vec3(0), Quat(1, 0, 0, 0), net::ObjectScope::Room);
    // The guest creates the bag, so the two bodies have different deciders: the master for the
    // crate, the guest for the bag. Both directions are tested in one run.
    GameObject* bag = guest.net.Instantiate("Bag", Vec3(4, 0, 0), Quat(1, 0, 0, 0));
    ASSERT_TRUE(crate && bag);
    GameObject* crateCopy = GuestCopy(crate->GetComponent<net::NetworkView>()->viewId());
    GameObject* bagCopy = nullptr;
    // GuestCopy looks only in the guest's network, so the bag's copy on the master needs its own
    // wait.
    ASSERT_TRUE(PumpUntil({&master, &guest}, [&] {
        net::NetworkView* v = master.net.FindView(bag->GetComponent<net::NetworkView>()->viewId());
        return (bagCopy = v ? &v->gameObject() : nullptr) != nullptr;
    }));
    ASSERT_NE(crateCopy, nullptr);
    PumpFor({&master, &guest}, 0.2);
    // typeNetwork is 0 on the peer that decides for the body and 1 on the peer that follows.
    EXPECT_EQ(crate->GetComponent<RigidbodyNetwork>()->typeNetwork(), 0);
    EXPECT_EQ(crateCopy->GetComponent<RigidbodyNetwork>()->typeNetwork(), 1);
    EXPECT_EQ(bag->GetComponent<RigidbodyNetwork>()->typeNetwork(), 0);
    EXPECT_EQ(bagCopy->GetComponent<RigidbodyNetwork>()->typeNetwork(), 1);

    // Each decider moves its body; the copies end where the deciders put them, and a copy
    // pushed aside on its own peer is brought back.
    crate->GetComponent<Rigidbody>()->SetPosition(Vec3(0.6f, 0, 0.4f));
    // The bag's copy has 30 units to cover, while the crate's copy, pushed to (0, 0, -0.3), is
    // about 0.92 from its target. A long and a short correction both have to end within 0.01.
    bag->GetComponent<Rigidbody>()->SetPosition(Vec3(4, 0, 30));
    crateCopy->GetComponent<Rigidbody>()->SetPosition(Vec3(0, 0, -0.3f));
    const auto settled = [&] {
        return glm::distance(crateCopy->GetComponent<Rigidbody>()->position(), Vec3(0.6f, 0, 0.4f)) < 0.01f &&
               glm::distance(bagCopy->GetComponent<Rigidbody>()->position(), Vec3(4, 0, 30)) < 0.01f;
    };
    EXPECT_TRUE(PumpUntil({&master, &guest}, settled, 10));
    // The limit is tighter than for the copies because the decider's body should not move at all.
    // Had the pushed copy been sent back, the crate would have been drawn towards a point almost a
    // unit away.
    EXPECT_LT(glm::distance(crate->GetComponent<Rigidbody>()->position(), Vec3(0.6f, 0, 0.4f)), 1e-4f)
        << "the copy's position never flows back to the decider";
}

TEST_F(RoomSync, ContainerCallsCountOnlyFromTheMasterAndOnlyWithCatalogueItems) {
    GameObject* crate = master.net.Instantiate("Crate", Vec3(0), Quat(1, 0, 0, 0), net::ObjectScope::Room);
    ASSERT_NE(crate, nullptr);
    net::NetworkView& view = *crate->GetComponent<net::NetworkView>();
    GameObject* copy = GuestCopy(view.viewId());
    ASSERT_NE(copy, nullptr);
    auto& guestCrate = *copy->GetComponent<ObjectInventory>();
    auto& masterCrate = *crate->GetComponent<ObjectInventory>();
    PumpFor({&master, &guest}, 0.1);
    EXPECT_EQ(crate->GetComponent<InventoryNetwork>()->typeNetwork, 0);
    EXPECT_EQ(copy->GetComponent<InventoryNetwork>()->typeNetwork, 1);

    const FastItem nails = Item("Nails", 3);
    // Each bad item is a copy of the valid one with a single field changed, so a refusal can only
    // come from that field.
    FastItem unknown = nails;
    unknown.index = 100000;
    FastItem wrongType = nails;
    wrongType.type = nails.type + 1;
    const auto bytes = [](const FastItem& item) { return Core::ToByteArray(&item); };
    // Sends the call through the sender's own view of the crate, to all peers including itself.
    // The pump lasts a fixed time, since a refused call leaves no change to wait for. The ASSERT
    // inside leaves only this lambda, not the test.
    const auto call = [&](TestPeer& from, const char* method, net::NetArgs args) {
        net::NetworkView* v = from.net.FindView(view.viewId());
        ASSERT_NE(v, nullptr);
        from.net.Rpc(*v, method, net::RpcTarget::All, std::move(args));
        PumpFor({&master, &guest}, 0.3);
    };

    call(guest, "_AddItem", {bytes(nails), true});
    call(guest, "_SetBusy", {true});
    EXPECT_TRUE(masterCrate.items.empty()) << "a peer that is not the master changes no container";
    EXPECT_TRUE(guestCrate.items.empty()) << "not even its own copy";
    EXPECT_TRUE(guestCrate.visible);

    // In turn: too few bytes for an item, an index outside the catalogue, a type that does not
    // match the index, and the empty item. The sender is the master each time, so only the content
    // can cause the refusal.
    for (const Bytes& refused : {Bytes{1, 2, 3}, bytes(unknown), bytes(wrongType), bytes(FastItem::none)})
        call(master, "_AddItem", {refused, true});
    call(master, "_AddItem", {int32_t(5), true});  // not item bytes at all
    EXPECT_TRUE(guestCrate.items.empty());

    // The same call with the untouched item goes through, which shows that the refusals above came
    // from their arguments and not from a call that never arrived.
    call(master, "_AddItem", {bytes(nails), true});
    ASSERT_EQ(guestCrate.items.size(), 1u);
    EXPECT_EQ(guestCrate.items[0], nails);
    call(master, "_SetBusy", {true});
    EXPECT_FALSE(guestCrate.visible) << "a busy container is not offered";
    call(master, "_RemoveItem", {bytes(nails)});
    EXPECT_TRUE(guestCrate.items.empty());
}

TEST_F(RoomSync, ADroppedItemIsSharedAndPickingItUpRemovesItEverywhere) {
    const FastItem nails = Item("Nails", 2);
    // The guest drops the item, so the owner of the pick-up is not the room's master. The forged
    // call and the removal below depend on that difference.
    GameObject& dropped = SpawnWorldItem(guest.engine, nails, Vec3(1, 0, 1), Quat(1, 0, 0, 0));
    auto* droppedView = dropped.GetComponent<net::NetworkView>();
    ASSERT_NE(droppedView, nullptr) << "in a room the pick-up is a network object";
    const uint32_t id = droppedView->viewId();
    ContainerItem* copy = nullptr;
    // The wait asks for visible as well as for the view, because a copy may exist before it has
    // been told which item it holds.
    ASSERT_TRUE(PumpUntil({&master, &guest}, [&] {
        net::NetworkView* v = master.net.FindView(id);
        copy = v ? v->gameObject().GetComponent<ContainerItem>() : nullptr;
        return copy && copy->visible;
    }));
    EXPECT_EQ(copy->item, nails);
    EXPECT_FALSE(copy->gameObject().GetComponent<Rigidbody>()->isKinematic()) << "it falls on every peer";

    // A peer that does not own the pick-up cannot say what it holds.
    FastItem forged = nails;
    forged.count = 99;
    // The sender is the room's master, yet the call is refused: here ownership counts, unlike the
    // container calls, where being master does. The sender's own copy must stay unchanged too.
    master.net.Rpc(*copy->gameObject().GetComponent<net::NetworkView>(), "_DropItem", net::RpcTarget::All,
                   {Core::ToByteArray(&forged)});
    PumpFor({&master, &guest}, 0.3);
    EXPECT_EQ(copy->item, nails);
    EXPECT_EQ(dropped.GetComponent<ContainerItem>()->item, nails);

    // A peer that joins later gets the pick-up with what it holds.
    {
        // Clara lives only in this block, so she is gone before the removal, and the later waits
        // pump just the two standing peers. lateCopy must not be used outside it either.
        TestPeer late{"Clara"};
        InstallFactory(late);
        ASSERT_TRUE(late.JoinRoom(server.port(), master.net.room()->id));
        ContainerItem* lateCopy = nullptr;
        ASSERT_TRUE(PumpUntil({&master, &guest, &late}, [&] {
            net::NetworkView* v = late.net.FindView(id);
            lateCopy = v ? v->gameObject().GetComponent<ContainerItem>() : nullptr;
            return lateCopy && lateCopy->visible;
        })) << "a late joiner's copy of the pick-up stays invisible";
        EXPECT_EQ(lateCopy->item, nails);
    }

    // The master picks it up: the owner removes it for everyone.
    copy->DestroyItem();
    EXPECT_FALSE(copy->visible) << "gone at once for the one who took it";
    // The master's copy is hidden at once, but the view goes only after the guest, as owner, has
    // acted, so both peers are pumped. From here on copy and dropped point to removed objects.
    EXPECT_TRUE(PumpUntil({&master, &guest}, [&] { return !master.net.FindView(id) && !guest.net.FindView(id); }));

    // A peer joining after that gets neither the pick-up nor its item call.
    TestPeer after{"Dora"};
    InstallFactory(after);
    ASSERT_TRUE(after.JoinRoom(server.port(), master.net.room()->id));
    // Absence cannot be waited for, so the peers run for a fixed time in which a leftover object
    // or call would have arrived.
    PumpFor({&master, &guest, &after}, 0.5);
    EXPECT_EQ(after.net.FindView(id), nullptr);
}

TEST(OfflineWorldItem, OutsideARoomThePickUpIsLocal) {
    Engine engine;
    engine.AddSystem<PhysicsWorld>(engine);
    // The network service is present but has joined no room, so this covers the choice made by
    // room state, not the case of an engine without a network.
    engine.AddSystem<net::NetworkService>(engine);
    FastItem item;
    GameObject& object = SpawnWorldItem(engine, item, Vec3(0), Quat(1, 0, 0, 0));
    EXPECT_EQ(object.GetComponent<net::NetworkView>(), nullptr);
    EXPECT_NE(object.GetComponent<ContainerItem>(), nullptr);
}

}  // namespace
}  // namespace hd
