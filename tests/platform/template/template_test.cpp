/*
 * Builds copies from valid templates and checks the result: field values, the object tree,
 * placement, references between objects, nesting, variants and the moment components wake. Most
 * tests write any supporting templates first and then call the fixture's Make, which writes the
 * main one, clears the template cache, loads it and instantiates it. Tests that need the Template
 * itself, for instance to copy it twice, call Load and Instantiate separately. Two rules recur:
 * object paths are resolved inside the copy being built, and a template referred to by a field is
 * one shared, cached object.
 */
#include "template_fixture.h"

#include <gtest/gtest.h>

namespace hd {
namespace {

using test::Enemy;
using test::Weapon;
using Templates = test::TemplateTest;

TEST_F(Templates, SetsEveryKindOfField) {
    // Supporting files must exist before Make runs, because the copy resolves its references while
    // it is built. Bag gives its own name, whereas Crate is an empty object and has to take its
    // name from the file.
    Write(content, "Loot/Bag.json", R"({"name": "Loot_Bag"})");
    Write(content, "Loot/Crate.json", "{}");
    auto made = Make("Enemy/Zombie", R"({
        "name": "Zombie",
        "components": [{
            "type": "Enemy",
            "alive": false, "health": 120, "level": 7, "speed": 2.5, "weight": 0.125, "title": "Walker",
            "uv": [0.5, 1], "offset": {"x": 1, "z": 3}, "cell": [4, -2],
            "facing": [0, 90, 0], "tint": "#FF800040", "mood": "Angry",
            "path": [3, 1, 2], "slots": [7, 8, 9], "flags": [true, false, true],
            "attack": {"name": "bite", "damage": {"min": 1, "max": 2}, "combo": [{"infinity": true}]},
            "attacks": [{"name": "a"}, {"name": "b", "damage": {"max": 20}}],
            "loot": "Loot/Bag", "drops": ["Loot/Crate", null],
            "icon": "Ui/Zombie"
        }]
    })");
    ASSERT_TRUE(made) << made.error();
    const Enemy* e = (*made)->GetComponent<Enemy>();
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->alive);
    EXPECT_EQ(e->health, 120);
    EXPECT_EQ(e->level, 7);
    EXPECT_FLOAT_EQ(e->speed, 2.5f);
    EXPECT_DOUBLE_EQ(e->weight, 0.125);
    EXPECT_EQ(e->title, "Walker");
    EXPECT_EQ(e->uv, Vec2(0.5f, 1));
    EXPECT_EQ(e->offset, Vec3(1, 0, 3));  // unnamed parts keep their defaults
    EXPECT_EQ(e->cell, IVec2(4, -2));
    EXPECT_LT(math::AngleDegrees(e->facing, math::EulerDegrees({0, 90, 0})), 0.01f);
    // The digits are read in pairs as red, green, blue and alpha, each divided by 255: FF is 255
    // and gives 1, 80 is 128, 00 is 0 and 40 is 64.
    EXPECT_EQ(e->tint, (Color{1, 128 / 255.0f, 0, 64 / 255.0f}));
    EXPECT_EQ(e->mood, test::Mood::Angry);
    EXPECT_EQ(e->path, (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(e->slots, (std::array<int, 3>{7, 8, 9}));
    EXPECT_EQ(e->flags, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(e->attack.name, "bite");
    EXPECT_FLOAT_EQ(e->attack.damage.max, 2);
    // Must hold before element 0 is read. The combo entry sits three levels down, in a list of
    // structs inside a struct field, so this also shows that lists nest.
    ASSERT_EQ(e->attack.combo.size(), 1u);
    EXPECT_TRUE(e->attack.combo[0].infinity);
    EXPECT_FLOAT_EQ(e->attack.combo[0].min, 5);  // struct defaults stay where JSON is silent
    ASSERT_EQ(e->attacks.size(), 2u);
    EXPECT_FLOAT_EQ(e->attacks[1].damage.max, 20);
    EXPECT_FLOAT_EQ(e->attacks[1].damage.min, 5);
    ASSERT_TRUE(e->loot);
    EXPECT_EQ(e->loot->name(), "Loot_Bag");
    // Compares the pointers, not the contents: loading the same path again must return the object
    // the field already holds.
    EXPECT_EQ(e->loot, *Template::Load("Loot/Bag", registry));  // one shared copy
    ASSERT_EQ(e->drops.size(), 2u);
    EXPECT_EQ(e->drops[0]->name(), "Crate");
    // A null entry keeps its place in the list instead of being dropped, which is why the size
    // above is 2.
    EXPECT_EQ(e->drops[1], nullptr);
    ASSERT_TRUE(e->icon);
    // The icon comes from the picture loader the fixture registers, which accepts paths starting
    // with "Ui/" and stores the path in the picture.
    EXPECT_EQ(e->icon->path, "Ui/Zombie");
}

TEST_F(Templates, BuildsTheObjectTree) {
    auto made = Make("Enemy/Zombie", R"({
        "name": "Zombie", "tag": "Enemy", "layer": 9,
        "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
        "children": [
            {"name": "Body", "position": [0, 1, 0], "children": [{"name": "Head", "layer": 2}]},
            {"name": "Hidden", "active": false, "components": [{"type": "Weapon"}]},
            {}
        ]
    })");
    ASSERT_TRUE(made) << made.error();
    GameObject& root = **made;
    // The root of a copy gets "(Clone)" after its name. Children keep their plain names, so the
    // path lookups below work without the suffix.
    EXPECT_EQ(root.name(), "Zombie(Clone)");
    EXPECT_EQ(root.tag(), "Enemy");
    EXPECT_EQ(root.layer(), 9);
    EXPECT_TRUE(root.activeSelf());
    EXPECT_EQ(root.transform().localPosition(), Vec3(1, 2, 3));
    EXPECT_EQ(root.transform().localScale(), Vec3(2));
    ASSERT_EQ(root.transform().childCount(), 3);
    // Children keep their JSON order, so index 2 is the empty entry, which falls back to the name
    // "GameObject".
    EXPECT_EQ(root.transform().GetChild(2)->gameObject().name(), "GameObject");

    // Head gives no position and so coincides with Body. Body's offset (0, 1, 0) doubles to (0, 2,
    // 0) under the root's scale, the root's turn about y does not move it, and adding (1, 2, 3)
    // gives (1, 4, 3).
    Transform* head = root.transform().Find("Body/Head");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->gameObject().layer(), 2);
    // Body is 1 up, scaled by 2, under a root at (1, 2, 3).
    EXPECT_LT(glm::distance(head->position(), Vec3(1, 4, 3)), 1e-4f);

    // Find also reaches inactive children, and an inactive object still gets its components.
    GameObject& hidden = root.transform().Find("Hidden")->gameObject();
    EXPECT_FALSE(hidden.activeSelf());
    EXPECT_NE(hidden.GetComponent<Weapon>(), nullptr);
}

TEST_F(Templates, PlacesTheCopy) {
    // Moved away from the origin so that a pose relative to the parent and a world pose give
    // different results.
    GameObject& holder = engine.CreateObject("Holder");
    holder.transform().SetPosition({10, 0, 0});
    const char* text = R"({"position": [1, 0, 0], "rotation": [0, 0, 0]})";

    struct Case {
        const char* name;
        Placement placement;
        Vec3 position;
        Transform* parent;
    };
    // A placement lists parent, position and rotation, and what it leaves out comes from the
    // template. With a parent alone, the template's x of 1 is added to the holder's 10 to make 11.
    // A given position is a world position, so the last case ends at (0, 5, 0) although its parent
    // stands at x = 10.
    const Case cases[] = {
        {"own pose", {}, {1, 0, 0}, nullptr},
        {"under a parent, pose kept relative to it",
         {&holder.transform(), {}, {}},
         {11, 0, 0},
         &holder.transform()},
        {"at a world position", {nullptr, Vec3(0, 5, 0), math::EulerDegrees({0, 45, 0})}, {0, 5, 0}, nullptr},
        {"under a parent at a world position",
         {&holder.transform(), Vec3(0, 5, 0), {}},
         {0, 5, 0},
         &holder.transform()},
    };
    for (const Case& c : cases) {
        auto made = Make("Props/Box", text, c.placement);
        ASSERT_TRUE(made) << made.error();
        Transform& t = (*made)->transform();
        EXPECT_LT(glm::distance(t.position(), c.position), 1e-4f) << c.name;
        EXPECT_EQ(t.parent(), c.parent) << c.name;
        // Rotation is optional in a placement, so it must be present before it is read; here one
        // case sets it, 45 degrees about y.
        if (c.placement.rotation) {
            EXPECT_LT(math::AngleDegrees(t.rotation(), *c.placement.rotation), 0.01f) << c.name;
        }
    }
}

TEST_F(Templates, ReferencesPointAtTheNewCopy) {
    // A path starts at the object that holds the component, ".." steps to the parent and a leading
    // "/" starts at the template's root. "Body/Head/../Hand" therefore ends at Body/Hand, and from
    // Head "../Hand" is its sibling.
    Write(content, "Enemy/Zombie.json", R"({
        "name": "Zombie",
        "components": [{
            "type": "Enemy", "head": "Body/Head", "weapon": "Body/Hand", "self": "",
            "parts": ["Body", "/Body/Hand", "Body/Head/../Hand", null],
            "attack": {"point": "Body/Hand"}
        }],
        "children": [{"name": "Body", "children": [
            {"name": "Head", "components": [{"type": "Enemy", "head": "..", "self": ".", "weapon": "../Hand"}]},
            {"name": "Hand", "components": [{"type": "Weapon", "damage": 3}]}
        ]}]
    })");
    auto zombie = Template::Load("Enemy/Zombie", registry);
    ASSERT_TRUE(zombie) << zombie.error();
    // Two copies of one template live side by side, so a reference kept in the template instead of
    // in the copy would show up as both pointing at the same object.
    auto first = (*zombie)->Instantiate(engine);
    auto second = (*zombie)->Instantiate(engine);
    ASSERT_TRUE(first && second);

    for (GameObject* root : {*first, *second}) {
        GameObject& body = root->transform().Find("Body")->gameObject();
        GameObject& head = root->transform().Find("Body/Head")->gameObject();
        GameObject& hand = root->transform().Find("Body/Hand")->gameObject();
        const Enemy* e = root->GetComponent<Enemy>();
        EXPECT_EQ(e->head, &head);
        // The path names an object, but the field is a component pointer, so it receives the
        // Weapon found on that object.
        EXPECT_EQ(e->weapon, hand.GetComponent<Weapon>());
        EXPECT_EQ(e->self, e);
        ASSERT_EQ(e->parts.size(), 4u);
        EXPECT_EQ(e->parts[0], &body);
        EXPECT_EQ(e->parts[1], &hand);
        EXPECT_EQ(e->parts[2], &hand);
        EXPECT_EQ(e->parts[3], nullptr);
        // References inside a nested struct are resolved as well, from the same starting object as
        // the component's direct fields.
        EXPECT_EQ(e->attack.point, &hand);

        const Enemy* inner = head.GetComponent<Enemy>();
        EXPECT_EQ(inner->head, &body);
        EXPECT_EQ(inner->self, inner);
        EXPECT_EQ(inner->weapon, hand.GetComponent<Weapon>());
    }
    // Guards against both copies sharing targets, which the checks inside the loop cover one root
    // at a time.
    EXPECT_NE((*first)->GetComponent<Enemy>()->head, (*second)->GetComponent<Enemy>()->head);
}

TEST_F(Templates, ComponentsWakeOnlyOnceTheCopyIsComplete) {
    struct Case {
        const char* text;
        bool rootActive;
        bool awake;
    };
    // The two texts differ in "active" alone. With an inactive root the component must be built
    // but not woken.
    const Case cases[] = {
        {R"({"components": [{"type": "Enemy", "health": 5, "head": "Head"}], "children": [{"name": "Head"}]})",
         true, true},
        {R"({"active": false, "components": [{"type": "Enemy", "health": 5, "head": "Head"}], "children": [{"name": "Head"}]})",
         false, false},
    };
    for (const Case& c : cases) {
        auto made = Make("Enemy/Sleeper", c.text);
        ASSERT_TRUE(made) << made.error();
        const Enemy* e = (*made)->GetComponent<Enemy>();
        EXPECT_EQ((*made)->activeSelf(), c.rootActive) << c.text;
        EXPECT_EQ(e->awoken, c.awake) << c.text;
        if (c.awake) {
            // Recorded by the component during Awake, so these show that plain fields and
            // references to children, which stand later in the JSON, are in place before the call.
            // When it has not woken there is nothing to compare.
            EXPECT_EQ(e->healthAtAwake, 5);
            EXPECT_TRUE(e->headAtAwake);
        }
    }
}

TEST_F(Templates, NestedTemplatesKeepTheirOwnReferences) {
    // "Blade" and "/" are meant relative to Axe, even when Axe is placed deep inside another
    // template.
    Write(content, "Items/Axe.json", R"({
        "name": "Axe",
        "components": [{"type": "Enemy", "head": "Blade", "self": "/"}],
        "children": [{"name": "Blade", "components": [{"type": "Weapon", "damage": 4}]}]
    })");
    // The entry that pulls in Items/Axe also sets a position and adds a component and a child. The
    // outer paths run on into the nested content: "Hand/Axe/Blade" reaches an object that only
    // Axe.json describes.
    auto made = Make("Enemy/Raider", R"({
        "name": "Raider",
        "components": [{"type": "Enemy", "weapon": "Hand/Axe/Blade", "head": "Hand/Axe"}],
        "children": [{"name": "Hand", "children": [
            {"template": "Items/Axe", "position": [0, 1, 0],
             "components": [{"type": "Weapon", "damage": 9}],
             "children": [{"name": "Extra"}]}
        ]}]
    })");
    ASSERT_TRUE(made) << made.error();
    GameObject& root = **made;
    Transform* axe = root.transform().Find("Hand/Axe");
    ASSERT_NE(axe, nullptr) << "the nested template's name is kept";
    EXPECT_EQ(axe->localPosition(), Vec3(0, 1, 0));
    GameObject& blade = axe->Find("Blade")->gameObject();
    // The added child stands beside Blade, which was looked up just above, and does not replace
    // the nested template's children.
    EXPECT_NE(axe->Find("Extra"), nullptr);

    const Enemy* axeEnemy = axe->gameObject().GetComponent<Enemy>();
    EXPECT_EQ(axeEnemy->head, &blade);
    EXPECT_EQ(axeEnemy->self, axeEnemy) << "\"/\" is the nested template's own root";
    // Looks at the Axe object itself, so the Weapon on Blade with damage 4 is not counted. The one
    // found is the component the outer template added, with damage 9.
    auto weapons = axe->gameObject().GetComponents<Weapon>();
    ASSERT_EQ(weapons.size(), 1u);
    EXPECT_EQ(weapons[0]->damage, 9);

    const Enemy* raider = root.GetComponent<Enemy>();
    EXPECT_EQ(raider->weapon, blade.GetComponent<Weapon>());
    EXPECT_EQ(raider->head, &axe->gameObject());
}

TEST_F(Templates, VariantOverridesItsBase) {
    Write(content, "Enemy/Zombie.json",
          R"({"name": "Zombie", "tag": "Enemy", "components": [{"type": "Enemy", "health": 50}]})");
    // A "template" key at the top level makes that template the base. Keys given here, name and
    // scale, take effect over it, while the tag and the Enemy with health 50 come through from the
    // base.
    auto made =
        Make("Enemy/BigZombie", R"({"template": "Enemy/Zombie", "name": "BigZombie", "scale": [2, 2, 2]})");
    ASSERT_TRUE(made) << made.error();
    EXPECT_EQ((*made)->name(), "BigZombie(Clone)");
    EXPECT_EQ((*made)->tag(), "Enemy");
    EXPECT_EQ((*made)->GetComponent<Enemy>()->health, 50);
    EXPECT_EQ((*made)->transform().localScale(), Vec3(2));
}

TEST_F(Templates, NameComesFromTheFileWhenNotGiven) {
    Write(content, "Loot/Loot_Bag_1.json", R"({"tag": "Case"})");
    auto bag = Template::Load("Loot/Loot_Bag_1", registry);
    ASSERT_TRUE(bag) << bag.error();
    // The name is the last part of the path without the folder, while path() keeps the whole of
    // it.
    EXPECT_EQ((*bag)->name(), "Loot_Bag_1");
    EXPECT_EQ((*bag)->path(), "Loot/Loot_Bag_1");
    auto made = (*bag)->Instantiate(engine);
    ASSERT_TRUE(made) << made.error();
    EXPECT_EQ((*made)->name(), "Loot_Bag_1(Clone)");
}

TEST_F(Templates, FieldMayReferToItsOwnTemplate) {
    // A spawner that can make more of itself: loading the reference must not recurse.
    auto made = Make("Enemy/Spawner", R"({"components": [{"type": "Enemy", "loot": "Enemy/Spawner"}]})");
    ASSERT_TRUE(made) << made.error();
    // Refers to the field inside the first copy, so that copy has to stay alive while the
    // reference is used.
    const TemplateRef& again = (*made)->GetComponent<Enemy>()->loot;
    ASSERT_TRUE(again);
    // The spawner's field and a fresh Load must give the same template, so the cycle closes on one
    // shared object instead of a chain of copies.
    EXPECT_EQ(again, *Template::Load("Enemy/Spawner", registry));
    auto second = again->Instantiate(engine);
    ASSERT_TRUE(second) << second.error();
    // A copy made through the reference carries the reference on, so spawning can continue from
    // any generation.
    EXPECT_EQ((*second)->GetComponent<Enemy>()->loot, again);
}

TEST_F(Templates, BaseClassFieldsApplyToDerivedComponents) {
    // "phase" is declared by Boss, while "health" and "head" are fields of Enemy, its registered
    // base. All are written flat in one entry.
    auto made =
        Make("Enemy/Boss", R"({"components": [{"type": "Boss", "phase": 2, "health": 900, "head": ""}]})");
    ASSERT_TRUE(made) << made.error();
    const test::Boss* boss = (*made)->GetComponent<test::Boss>();
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->phase, 2);
    EXPECT_EQ(boss->health, 900);
    EXPECT_EQ(boss->head, *made);
}

TEST_F(Templates, DefaultRegistryServesThePathShortcut) {
    // Registers into the default registry and not the fixture's, because the Instantiate shortcut
    // below takes no registry argument.
    Registry::Default().Component<Weapon>("TestWeapon").Field("damage", &Weapon::damage);
    // Written by hand instead of through Make, which would load it with the fixture's registry.
    Write(content, "Items/Knife.json", R"({"components": [{"type": "TestWeapon", "damage": 6}]})");
    auto made = Instantiate(engine, "Items/Knife", Placement{nullptr, Vec3(0, 0, 4), {}});
    ASSERT_TRUE(made) << made.error();
    EXPECT_EQ((*made)->GetComponent<Weapon>()->damage, 6);
    // The template gives no position, so this one can come only from the placement.
    EXPECT_EQ((*made)->transform().position(), Vec3(0, 0, 4));
}

}  // namespace
}  // namespace hd
