/*
 * Gives item tests a loaded catalogue and a player inventory on one engine, with two recording
 * fakes in place of the player and the player record. SetUp installs the fakes through the global
 * setters and TearDown clears them, so item code that asks for the current player or record
 * reaches the objects whose public fields the test reads afterwards.
 */
#pragma once
// Shared fixture: an engine with the shipped catalogue, a player inventory, and stand-ins for
// the player character and the player record.
#include "items/catalogue.h"
#include "items/inventory.h"
#include "items/usable.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

#include <cmath>

#include <gtest/gtest.h>

#include <vector>

namespace hd::testing {

class FakePlayer : public UsablePlayer {
public:
    Vec3 position{0};
    Vec3 forward{0, 0, 1};
    bool busy = false;
    // Plain pointers, not owned. An object added twice is listed twice, and RemoveObjects erases
    // both entries at once.
    std::vector<IUsable*> near;
    std::function<void()> pendingUse;
    float pendingSeconds = 0;

    Vec3 Position() const override { return position; }
    Vec3 Forward() const override { return forward; }
    bool IsBusy() const override { return busy; }
    void AddObjects(IUsable& u) override { near.push_back(&u); }
    void RemoveObjects(IUsable& u) override { std::erase(near, &u); }
    // Stores the action without running it: a test calls pendingUse itself to let the use finish,
    // and a second start overwrites the first.
    void StartUsing(float seconds, Vec3, std::function<void()> done) override {
        pendingSeconds = seconds;
        pendingUse = std::move(done);
    }
    // Arrival is immediate, so the callback has run before the caller's next statement.
    void SetMoveTarget(const Transform&, float, std::function<void()> arrived) override { arrived(); }
    bool IsNear(const IUsable& u) const { return std::find(near.begin(), near.end(), &u) != near.end(); }
};

class FakeRecord : public PlayerRecord {
public:
    int coins = 0;
    int defibrillators = 0;
    int picked = 0;
    std::vector<FastItem> readings;
    int Coins() const override { return coins; }
    void AddCoins(int amount) override { coins += amount; }
    void AddDefibrillators(int amount) override { defibrillators += amount; }
    void CountPickedItem() override { ++picked; }
    void AddReading(const FastItem& item) override { readings.push_back(item); }
};

class ItemTest : public ::testing::Test {
protected:
    FakePlayer player;
    FakeRecord record;
    Engine engine;
    // Members are built in declaration order, so engine must stay above the two references that
    // are created from it.
    InventoryScript& catalogue = engine.CreateObject("InventoryScript(Clone)").AddComponent<InventoryScript>();
    PlayerInventory& inventory = engine.CreateObject("Player").AddComponent<PlayerInventory>();

    void SetUp() override {
        auto loaded = catalogue.Load();
        ASSERT_TRUE(loaded) << loaded.error();
        SetCurrentUsablePlayer(&player);
        SetCurrentPlayerRecord(&record);
        inventory.ResetEquipment();
        inventory.maxWeigth = 0;
    }
    void TearDown() override {
        SetCurrentUsablePlayer(nullptr);
        SetCurrentPlayerRecord(nullptr);
    }

    Item& Kind(const char* name) {
        // The cast lets a test change the kind itself, which affects whatever is made from or
        // described by that kind afterwards.
        Item* kind = const_cast<Item*>(catalogue.FindByName(std::string("Item.") + name));
        EXPECT_NE(kind, nullptr) << name;
        return *kind;
    }
    /// A new instance of the named kind with a fixed identity for readable expectations.
    FastItem Make(const char* name, int count = 1) {
        FastItem item = Kind(name).GetFastItem(engine.random());
        item.count = count;
        return item;
    }
};

}  // namespace hd::testing
