#pragma once
// The scene game-side fixtures stand on: an engine with physics and a frame loop, a flat floor
// on demand, and the shipped item catalogue.
#include "items/catalogue.h"
#include "platform/core/engine.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_world.h"

#include <gtest/gtest.h>

#include <string>

namespace hd::testing {

class GameScene : public ::testing::Test {
protected:
    Engine engine;
    PhysicsWorld& physics = engine.AddSystem<PhysicsWorld>(engine);
    InventoryScript& catalogue = engine.CreateObject("InventoryScript(Clone)").AddComponent<InventoryScript>();

    void SetUp() override {
        auto loaded = catalogue.Load();
        ASSERT_TRUE(loaded) << loaded.error();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame();
    }
    /// A 200 × 200 floor with its top at y = 0.
    GameObject& AddGround() {
        GameObject& ground = engine.CreateObject("Ground");
        ground.AddComponent<BoxCollider>().SetSize({200, 1, 200});
        ground.transform().SetPosition({0, -0.5f, 0});
        return ground;
    }
    /// A catalogue kind by its name without the "Item." prefix; tests may retune it.
    Item& Kind(const std::string& name) {
        auto* kind = const_cast<Item*>(catalogue.FindByName("Item." + name));
        EXPECT_NE(kind, nullptr) << name;
        return *kind;
    }
};

}  // namespace hd::testing
