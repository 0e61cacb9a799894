/*
 * Exercises a Registry directly, without any template: creating components from a type name,
 * finding the name of an existing component, and calling methods by name with JSON arguments.
 * Calls are made on components attached to a real engine object, and their effect is read back
 * from what the components recorded. The accepted and refused calls sit in separate tables, so the
 * refusal test can also assert that its Enemy was never touched by a method that logs.
 */
#include "test_components.h"

#include <gtest/gtest.h>

namespace hd {
namespace {

using test::Boss;
using test::Enemy;
using test::Weapon;

// gtest constructs a new fixture for each test, so registrations and engine objects do not carry
// over from one test to the next.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { test::RegisterTestTypes(registry); }
    Registry registry;
    Engine engine;
};

TEST_F(RegistryTest, CreatesComponentsByName) {
    EXPECT_TRUE(registry.HasComponent("Enemy"));
    EXPECT_FALSE(registry.HasComponent("Range"));  // a struct is not a component
    EXPECT_FALSE(registry.HasComponent("Ghost"));
    EXPECT_EQ(registry.Create("Ghost"), nullptr);
    auto created = registry.Create("Boss");
    ASSERT_NE(created, nullptr);
    // Create hands back an owning pointer to the base type, so the cast is what proves a Boss was
    // really built.
    EXPECT_NE(dynamic_cast<Boss*>(created.get()), nullptr);
    EXPECT_EQ(registry.NameOf(*created), "Boss");

    // Local to the test, so the registration done in SetUp cannot know it.
    class Unregistered : public Component {};
    Unregistered loose;
    EXPECT_EQ(registry.NameOf(loose), "");
}

TEST_F(RegistryTest, CallsMethodsByNameWithJsonArguments) {
    // All three components sit on one object. Invoke works on the component it is given, not on
    // the object, which is why each keeps its own list of calls below.
    GameObject& object = engine.CreateObject();
    Enemy& enemy = object.AddComponent<Enemy>();
    Boss& boss = object.AddComponent<Boss>();
    class Runner : public Enemy {};  // not registered itself
    Runner& runner = object.AddComponent<Runner>();
    using Json = nlohmann::ordered_json;

    struct Case {
        Component* target;
        const char* method;
        Json args;
    };
    // The order matters for enemy: its log is compared as a whole, with Shout before Hit. Hit with
    // 12 and "Raider" is logged as "Raider:12", while Face shows in offset and mood instead.
    const Case cases[] = {
        {&enemy, "Shout", Json::array()},
        {&enemy, "Hit", Json::array({12, "Raider"})},
        {&enemy, "Face", Json::array({Json::array({1, 0, 0}), "Angry"})},
        {&enemy, "Health", Json::array()},  // const method, result ignored
        {&boss, "NextPhase", Json::array()},
        {&boss, "Shout", Json::array()},             // inherited from the registered base
        {&runner, "Hit", Json::array({3, "Trap"})},  // found on the registered type it derives from
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(registry.HasMethod(*c.target, c.method)) << c.method;
        auto called = registry.Invoke(*c.target, c.method, c.args);
        EXPECT_TRUE(called) << c.method << ": " << called.error();
    }
    EXPECT_EQ(enemy.calls, (std::vector<std::string>{"Shout", "Raider:12"}));
    EXPECT_EQ(enemy.offset, Vec3(1, 0, 0));
    EXPECT_EQ(enemy.mood, test::Mood::Angry);
    EXPECT_EQ(boss.phase, 1);
    EXPECT_EQ(boss.calls, (std::vector<std::string>{"Shout"}));
    EXPECT_EQ(runner.calls, (std::vector<std::string>{"Trap:3"}));
}

TEST_F(RegistryTest, RefusesCallsThatDoNotFit) {
    GameObject& object = engine.CreateObject();
    Enemy& enemy = object.AddComponent<Enemy>();
    Weapon& weapon = object.AddComponent<Weapon>();
    class Unregistered : public Component {};
    Unregistered& loose = object.AddComponent<Unregistered>();
    using Json = nlohmann::ordered_json;

    struct Case {
        Component* target;
        const char* method;
        Json args;
        const char* message;
    };
    // The refusals come in groups: no such method on the registered type, wrong number of
    // arguments, an argument of the wrong type, arguments that are not an array, and a target
    // whose type is not registered. A bad argument is located by its index, so /1 is the second
    // one.
    const Case cases[] = {
        {&enemy, "Scream", Json::array(), "Enemy has no method \"Scream\""},
        {&weapon, "Shout", Json::array(), "Weapon has no method \"Shout\""},
        {&enemy, "NextPhase", Json::array(),
         "Enemy has no method \"NextPhase\""},  // only the derived type has it
        {&enemy, "Hit", Json::array({12}), "Enemy.Hit: takes 2 argument(s), got 1"},
        {&enemy, "Shout", Json::array({1}), "Enemy.Shout: takes 0 argument(s), got 1"},
        {&enemy, "Hit", Json::array({"twelve", "Raider"}),
         "Enemy.Hit: /0: expected a whole number, got string"},
        {&enemy, "Face", Json::array({Json::array({1, 0, 0}), "Sad"}),
         "Enemy.Face: /1: \"Sad\" is not a value of Mood"},
        {&enemy, "Hit", Json::object(), "Enemy.Hit: arguments must be an array, got object"},
        {&loose, "Shout", Json::array(), "is not registered"},
    };
    for (const Case& c : cases) {
        auto called = registry.Invoke(*c.target, c.method, c.args);
        // Has to stop the test on an unexpected success, because the next line reads the error.
        ASSERT_FALSE(called) << c.method;
        EXPECT_NE(called.error().find(c.message), std::string::npos) << called.error();
    }
    // Covers the Hit call with "twelve" too: arguments must be converted before the method is
    // entered.
    EXPECT_TRUE(enemy.calls.empty()) << "a refused call runs nothing";
    // HasMethod has to agree with Invoke about an unknown name, a method of a derived type and an
    // unregistered target.
    EXPECT_FALSE(registry.HasMethod(enemy, "Scream"));
    EXPECT_FALSE(registry.HasMethod(enemy, "NextPhase"));
    EXPECT_FALSE(registry.HasMethod(loose, "Shout"));
}

}  // namespace
}  // namespace hd
