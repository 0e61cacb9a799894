/*
 * Follows items lying in the world, from physics to pick-up. A world item falls onto a ground box,
 * registers with the fake player when near, and on pick-up either moves into the inventory and
 * disappears or, if too heavy, stays where it is.
 */
#include "item_fixture.h"
#include "items/world_item.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_world.h"

namespace hd::testing {
namespace {

class WorldItems : public ItemTest {
protected:
    PhysicsWorld& physics = engine.AddSystem<PhysicsWorld>(engine);
    void SetUp() override {
        ItemTest::SetUp();
        GameObject& ground = engine.CreateObject("Ground");
        ground.AddComponent<BoxCollider>().SetSize({50, 1, 50});
        // The box is 1 high and centred at -0.5, which puts its top at y = 0.
        ground.transform().SetPosition({0, -0.5f, 0});
    }
};

TEST_F(WorldItems, ADroppedItemFallsAndIsPickedUpOnce) {
    FastItem axe = Make("Axe");
    GameObject& object = CreateWorldItem(engine, axe, {1, 3, 0}, Quat(1, 0, 0, 0));
    Ref<GameObject> ref = &object;
    for (int i = 0; i < 90; ++i) engine.Frame();
    EXPECT_NEAR(object.transform().position().y, 0.25f, 0.1f) << "it rests on the ground";
    EXPECT_TRUE(player.IsNear(*object.GetComponent<ContainerItem>()));

    // Use picks the item up within this call; the frame after it lets the destroyed object go,
    // which empties ref.
    object.GetComponent<ContainerItem>()->Use();  // the stand-in player walks up at once
    engine.Frame();
    EXPECT_FALSE(ref);
    ASSERT_EQ(inventory.items.size(), 1u);
    EXPECT_EQ(inventory.items[0], axe);
    EXPECT_EQ(record.picked, 1);
}

TEST_F(WorldItems, AnItemTooHeavyStaysInTheWorld) {
    Kind("Sledgehammer").Weigth = 30;
    inventory.maxWeigth = 5;
    GameObject& object = CreateWorldItem(engine, Make("Sledgehammer"), {0, 0.5f, 0}, Quat(1, 0, 0, 0));
    Ref<GameObject> ref = &object;
    engine.Frame();
    // Calls the pick-up directly, without the walk. A weight of 30 exceeds the limit of 5, so it
    // must be refused.
    object.GetComponent<ContainerItem>()->GradItem();
    engine.Frame();
    EXPECT_TRUE(ref);
    EXPECT_TRUE(inventory.items.empty());
    EXPECT_TRUE(player.IsNear(*object.GetComponent<ContainerItem>())) << "still registered with the player";
}

}  // namespace
}  // namespace hd::testing
