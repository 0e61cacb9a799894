// Which object in reach the use control acts on.
#include "ui/hud/use_choice.h"

#include <gtest/gtest.h>

namespace hd {
namespace {

// The plainest usable object: it never joins a group, and it remembers the last highlight it was
// given so that the tests can read it.
struct Usable : Component, IUsable {
    bool shown = false;
    bool CombineWithOther() const override { return false; }
    void Use() override {}
    void Show(bool value) override { shown = value; }
};

class UseChoiceTest : public ::testing::Test {
protected:
    Engine engine;
    // Weak references, so an object destroyed later leaves an entry that can be recognised as
    // dead. The tests never remove entries themselves.
    std::vector<WeakInterface<IUsable>> near;

    // Registers the new component in near at once; the order of the Add calls is the order in
    // which ChooseUse sees the objects.
    template <typename T>
    T& Add(const char* name, Vec3 at) {
        GameObject& o = engine.CreateObject(name);
        o.transform().SetPosition(at);
        T& usable = o.AddComponent<T>();
        near.emplace_back(&usable);
        return usable;
    }
    ObjectInventory& Container(const char* name, Vec3 at) {
        auto& box = Add<ObjectInventory>(name, at);
        // This flag makes the container offer itself for grouping instead of counting as a single
        // object.
        box._CombineWithOther = true;
        return box;
    }
};

TEST_F(UseChoiceTest, TheNearestSingleObjectUnderAHundredIsChosenAndAloneHighlighted) {
    Usable& far = Add<Usable>("Far", {0, 0, 6});
    Usable& nearest = Add<Usable>("Nearest", {2, 0, 0});
    Add<Usable>("OutOfReach", {100, 0, 0});
    far.shown = true;  // highlighted by an earlier choice
    // Far is at distance 6 and Nearest at 2. The choice must also switch off the highlight that
    // Far still carries, so at most one object stays lit.
    const UseChoice choice = ChooseUse(near, {0, 0, 0});
    EXPECT_EQ(choice.single, &nearest);
    EXPECT_EQ(choice.group, nullptr);
    EXPECT_TRUE(nearest.shown);
    EXPECT_FALSE(far.shown);

    engine.Destroy(nearest.gameObject());
    // Destruction takes effect during a frame, so the frame has to run before the next choice.
    engine.Frame();
    EXPECT_EQ(ChooseUse(near, {0, 0, 0}).single, &far) << "a destroyed object is passed over";
    engine.Destroy(far.gameObject());
    engine.Frame();
    EXPECT_EQ(ChooseUse(near, {0, 0, 0}).candidate(), nullptr) << "the one at 100 is out of reach";
}

TEST_F(UseChoiceTest, ContainersShownTogetherAreOneGroupUnlessASingleObjectIsInReach) {
    ObjectInventory& crate = Container("Crate", {1, 0, 0});
    ObjectInventory& locker = Container("Locker", {0, 0, 1});
    UseChoice choice = ChooseUse(near, {0, 0, 0});
    ASSERT_NE(choice.group, nullptr);
    EXPECT_EQ(choice.single, nullptr);
    ASSERT_EQ(choice.group->inventories.size(), 2u);
    // Both containers are at distance 1, so distance cannot order them; the group follows the
    // order of near.
    EXPECT_EQ(choice.group->inventories[0].get(), &crate);
    EXPECT_EQ(choice.group->inventories[1].get(), &locker);
    // The candidate is whichever of single and group is set, and null when neither is.
    EXPECT_EQ(choice.candidate(), choice.group.get());

    Usable& door = Add<Usable>("Door", {5, 0, 0});
    choice = ChooseUse(near, {0, 0, 0});
    EXPECT_EQ(choice.single, &door) << "a single object wins even when farther";
    EXPECT_EQ(choice.group, nullptr);
}

}  // namespace
}  // namespace hd
