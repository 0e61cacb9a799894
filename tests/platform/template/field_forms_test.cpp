/*
 * Wraps short field fragments into a one-component Enemy template, turns the parsed JSON into a
 * Template with FromJson, builds a copy with Instantiate and inspects the component that comes
 * out. One test covers spellings that must be accepted, the other whole numbers that must be
 * refused. Neither test writes a file; the fixture supplies the registry of test types and the
 * engine that receives the copies.
 */
#include "template_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace hd {
namespace {

using test::Enemy;
using FieldForms = test::TemplateTest;

// The JSON spellings each kind of value accepts.
TEST_F(FieldForms, AcceptEachWrittenForm) {
    // Half of a 90 degree turn is 45 degrees, whose sine and cosine are both sqrt(0.5), about
    // 0.7071068. JSON lists a quaternion as x, y, z, w while the Quat constructor takes w first,
    // hence Quat(h, 0, h, 0). The case [0, 2, 0, 2] has length 2.828 and must be normalised to the
    // same value.
    const float h = std::sqrt(0.5f);
    struct Case {
        const char* fields;  // the Enemy entry's fields
        std::function<bool(const Enemy&)> check;
    };
    const Case cases[] = {
        {R"("facing": [0, 90, 0])",
         [](const Enemy& e) {
             return math::AngleDegrees(e.facing, math::EulerDegrees({0, 90, 0})) < 0.01f;
         }},
        {R"("facing": [0, 0.7071068, 0, 0.7071068])",
         [&](const Enemy& e) { return glm::all(glm::epsilonEqual(e.facing, Quat(h, 0, h, 0), 1e-5f)); }},
        {R"("facing": {"y": 0.7071068, "w": 0.7071068})",
         [&](const Enemy& e) { return glm::all(glm::epsilonEqual(e.facing, Quat(h, 0, h, 0), 1e-5f)); }},
        {R"("facing": [0, 2, 0, 2])",
         [&](const Enemy& e) { return glm::all(glm::epsilonEqual(e.facing, Quat(h, 0, h, 0), 1e-5f)); }},
        {R"("tint": [1, 0, 0])",
         [](const Enemy& e) {
             return e.tint == Color{1, 0, 0, 1};
         }},
        {R"("tint": [1, 0, 0, 0.5])",
         [](const Enemy& e) {
             return e.tint == Color{1, 0, 0, 0.5f};
         }},
        {R"("tint": {"g": 0.5, "a": 0})",
         [](const Enemy& e) {
             // Parts the object form does not name come out as 1, so r and b stay full.
             return e.tint == Color{1, 0.5f, 1, 0};
         }},
        {R"("tint": "#00ff00")",
         [](const Enemy& e) {
             return e.tint == Color{0, 1, 0, 1};
         }},
        {R"("offset": {"y": 2})", [](const Enemy& e) { return e.offset == Vec3(0, 2, 0); }},
        {R"("health": 5.0)", [](const Enemy& e) { return e.health == 5; }},
        {R"("health": -2147483648)",
         [](const Enemy& e) { return e.health == std::numeric_limits<int>::min(); }},
        {R"("speed": 3)", [](const Enemy& e) { return e.speed == 3.0f; }},
        {R"("mood": 5)", [](const Enemy& e) { return e.mood == test::Mood::Angry; }},
        {R"("mood": "Calm")", [](const Enemy& e) { return e.mood == test::Mood::Calm; }},
        {R"("path": [])", [](const Enemy& e) { return e.path.empty(); }},
        {R"("loot": null, "icon": null, "head": null)",
         [](const Enemy& e) { return !e.loot && !e.icon && !e.head; }},
        {R"("attacks": [{"damage": {"min": 1}}], "attacks": [])",
         [](const Enemy& e) { return e.attacks.empty(); }},
    };
    for (const Case& c : cases) {
        // Doubled braces are fmt's escape for literal ones, and the single pair takes the
        // fragment. The last case repeats the key "attacks"; the later, empty array wins.
        auto json = nlohmann::ordered_json::parse(
            fmt::format(R"({{"components": [{{"type": "Enemy", {}}}]}})", c.fields));
        auto made = Template::FromJson(json, "memory", registry);
        ASSERT_TRUE(made) << made.error();
        auto copy = (*made)->Instantiate(engine);
        ASSERT_TRUE(copy) << c.fields << ": " << copy.error();
        EXPECT_TRUE(c.check(*(*copy)->GetComponent<Enemy>())) << c.fields;
    }
}

TEST_F(FieldForms, RejectOutOfRangeWholeNumbers) {
    // The bounds are probed one step outside: int ends at 2147483647 and level at 255.
    const char* cases[] = {
        R"("health": 2147483648)", R"("health": -2147483649)",   R"("health": 1e12)",
        R"("level": 256)",         R"("cell": [3000000000, 0])",
    };
    for (const char* fields : cases) {
        auto json = nlohmann::ordered_json::parse(
            fmt::format(R"({{"components": [{{"type": "Enemy", {}}}]}})", fields));
        // Field values are checked while the copy is built, so the refusal is read from the
        // Instantiate result.
        auto copy = (*Template::FromJson(json, "memory", registry))->Instantiate(engine);
        ASSERT_FALSE(copy) << fields;
        EXPECT_NE(copy.error().find("out of range"), std::string::npos) << copy.error();
    }
}

}  // namespace
}  // namespace hd
