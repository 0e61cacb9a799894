/*
 * Declares an enum, plain structs and components whose members range from plain numbers to nested
 * structs, references and lists of both, and registers them by name. RegisterTestTypes enters them
 * in the caller's registry, tying each string name to a member pointer. Awake copies part of an
 * Enemy's state, so a test can compare what was set before waking with what the object holds
 * later. Some callable methods log to a list and others change fields, which lets a call be
 * checked by its effect.
 */
#pragma once
// Small component types covering every kind of field a template can set.
#include "platform/template/template.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace hd::test {

// The values have a gap: Angry is second in the list but holds 5, so a list position cannot stand
// in for the value.
enum class Mood { Calm = 0, Angry = 5 };

struct Range {
    // The non-zero defaults tell a field that was left alone (5 and 10) from one that was set to
    // 0.
    float min = 5;
    float max = 10;
    bool infinity = false;
};

// Holds Range both directly and in a vector, so filling it means descending more than one level.
struct Attack {
    std::string name;
    Range damage;
    std::vector<Range> combo;
    Ref<GameObject> point;  // references also work inside nested structs
};

struct Picture {
    std::string path;
};

class Weapon : public Component {
public:
    int damage = 1;
};

class Enemy : public Component {
public:
    bool alive = true;
    int health = 0;
    uint8_t level = 0;
    float speed = 0;
    double weight = 0;
    std::string title;
    Vec2 uv{0};
    Vec3 offset{0};
    IVec2 cell{0};
    // The identity rotation.
    Quat facing{1, 0, 0, 0};
    Color tint;
    Mood mood = Mood::Calm;
    std::vector<int> path;
    std::array<int, 3> slots{};
    // std::vector<bool> hands out proxy objects instead of bool references, so generic code cannot
    // bind a bool& to an element.
    std::vector<bool> flags;
    Attack attack;
    std::vector<Attack> attacks;
    Ref<GameObject> head;
    Ref<Weapon> weapon;
    Ref<Enemy> self;
    std::vector<Ref<GameObject>> parts;
    TemplateRef loot;
    std::vector<TemplateRef> drops;
    std::shared_ptr<Picture> icon;

    // What the component saw when it woke.
    int healthAtAwake = -1;
    // False means either that head was empty or that Awake has not run; awoken tells the two
    // apart.
    bool headAtAwake = false;
    bool awoken = false;
    // Takes a snapshot: changes made to health or head after this call do not show in the copies.
    void Awake() override {
        awoken = true;
        healthAtAwake = health;
        headAtAwake = bool(head);
    }

    // Methods called by name.
    std::vector<std::string> calls;
    void Shout() { calls.push_back("Shout"); }
    // Logs the sender first: Hit(3, "trap") adds "trap:3".
    void Hit(int damage, const std::string& from) { calls.push_back(from + ":" + std::to_string(damage)); }
    // Leaves calls alone; the effect shows in offset and mood, which are also registered fields.
    void Face(Vec3 direction, Mood newMood) {
        offset = direction;
        mood = newMood;
    }
    int Health() const { return health; }
};

class Boss : public Enemy {
public:
    int phase = 0;
    void NextPhase() { ++phase; }
};

/// Registers the test types in `r`.
inline void RegisterTestTypes(Registry& r) {
    r.Enum<Mood>("Mood", {{"Calm", Mood::Calm}, {"Angry", Mood::Angry}});
    r.Struct<Range>("Range")
        .Field("min", &Range::min)
        .Field("max", &Range::max)
        .Field("infinity", &Range::infinity);
    r.Struct<Attack>("Attack")
        .Field("name", &Attack::name)
        .Field("damage", &Attack::damage)
        .Field("combo", &Attack::combo)
        .Field("point", &Attack::point);
    r.Component<Weapon>("Weapon").Field("damage", &Weapon::damage);
    r.Component<Enemy>("Enemy")
        .Field("alive", &Enemy::alive)
        .Field("health", &Enemy::health)
        .Field("level", &Enemy::level)
        .Field("speed", &Enemy::speed)
        .Field("weight", &Enemy::weight)
        .Field("title", &Enemy::title)
        .Field("uv", &Enemy::uv)
        .Field("offset", &Enemy::offset)
        .Field("cell", &Enemy::cell)
        .Field("facing", &Enemy::facing)
        .Field("tint", &Enemy::tint)
        .Field("mood", &Enemy::mood)
        .Field("path", &Enemy::path)
        .Field("slots", &Enemy::slots)
        .Field("flags", &Enemy::flags)
        .Field("attack", &Enemy::attack)
        .Field("attacks", &Enemy::attacks)
        .Field("head", &Enemy::head)
        .Field("weapon", &Enemy::weapon)
        .Field("self", &Enemy::self)
        .Field("parts", &Enemy::parts)
        .Field("loot", &Enemy::loot)
        .Field("drops", &Enemy::drops)
        .Field("icon", &Enemy::icon)
        .Method("Shout", &Enemy::Shout)
        .Method("Hit", &Enemy::Hit)
        .Method("Face", &Enemy::Face)
        .Method("Health", &Enemy::Health);
    // Lists only what Boss adds; the members of Enemy come in through Base.
    r.Component<Boss>("Boss")
        .Base<Enemy>()
        .Field("phase", &Boss::phase)
        .Method("NextPhase", &Boss::NextPhase);
}

}  // namespace hd::test
