#include "weapon_fixture.h"
#include "combat/find_enemy.h"
#include "platform/render/decals.h"
#include "platform/render/line_renderer.h"
#include "progression/abilities.h"

#include <algorithm>

namespace hd::testing {
namespace {

// A pistol is chosen first, so the empty hands are the result of a change and not just the
// starting state.
TEST_F(WeaponTest, BareHandsRunBothFistsAndReadWeaponTypeZero) {
    manager->setChoose(Make("Pistol", 50));
    manager->setChoose(FastItem::none);
    EXPECT_EQ(owner->params["WeaponType"], 0);
    EXPECT_FALSE(manager->weaponObj);
    owner->held = true;
    Frames(1);
    EXPECT_TRUE(owner->attacking);
    // In these tests nothing plays the animation, so its start and end of strike are called by
    // hand.
    manager->StartAnimationAttack();
    EXPECT_TRUE(manager->hand[0]->onAttacked);
    EXPECT_TRUE(manager->hand[1]->onAttacked);
    manager->EndAnimationAttack();
    EXPECT_FALSE(manager->onAttacked());
    owner->held = false;
    Frames(1);
    EXPECT_FALSE(owner->attacking);
    EXPECT_EQ(owner->params["Shoot"], 0);
}

// The loaded count is the smaller of the whole durability points and the full magazine, unless the
// kind never wears.
TEST_F(WeaponTest, TheMagazineIsBoundedByDurability) {
    struct Case {
        const char* weapon;
        float status;
        bool infinite;
        int loaded;
    } cases[] = {
        {"Pistol", 3, false, 3},    // durability 3 loads 3 cartridges
        {"Pistol", 3.7f, false, 3}, // truncated
        {"Pistol", 80, false, -1},  // -1: the full magazine
        {"Pistol", 3, true, -1},    // never wears: always full
    };
    for (const Case& c : cases) {
        // Infinity belongs to the kind, not to the single item, so the catalogue entry itself is
        // changed before the weapon is chosen and put back after the count is checked.
        auto& kind = const_cast<Item&>(Kind(c.weapon));
        const bool was = kind.StatusCount.infinity;
        kind.StatusCount.infinity = c.infinite;
        manager->setChoose(Make(c.weapon, c.status));
        RangedWeapons* gun = manager->ranged();
        ASSERT_NE(gun, nullptr);
        EXPECT_EQ(gun->countAmmo, c.loaded < 0 ? gun->setting.maxCountAmmo : c.loaded) << c.weapon << " " << c.status;
        kind.StatusCount.infinity = was;
    }
}

TEST_F(WeaponTest, AnEmptiedMagazineStartsOneReloadAndFiresNothingUntilIt) {
    // Durability this high neither limits the magazine nor lets the gun break during the test.
    manager->setChoose(Make("Pistol", 1000));
    RangedWeapons& gun = *manager->ranged();
    // Two shots take the count from 2 to 0, and the second one starts the reload.
    gun.countAmmo = 2;
    manager->Shoot();
    manager->Shoot();
    EXPECT_EQ(gun.countAmmo, 0);
    EXPECT_TRUE(gun.isReloading);
    EXPECT_EQ(std::count(owner->triggers.begin(), owner->triggers.end(), "Reload"), 1);
    EXPECT_EQ(owner->params["SpeedReload"], gun.setting.reloadSpeed);
    // No frame runs between the two counts, so no bullet can expire and hide a new one.
    const size_t fired = Bullets();
    manager->Shoot();
    manager->Shoot();
    EXPECT_EQ(Bullets(), fired);
    EXPECT_EQ(std::count(owner->triggers.begin(), owner->triggers.end(), "Reload"), 1);
    // Finishes the reload that is under way; until this call the magazine stays at zero.
    manager->Reload();
    EXPECT_FALSE(gun.isReloading);
    EXPECT_EQ(gun.countAmmo, gun.setting.maxCountAmmo);
}

TEST_F(WeaponTest, AShotgunShotFiresEveryPelletForOneCartridgeAndOneWearStep) {
    manager->setChoose(Make("Shotgun", 90));
    RangedWeapons& gun = *manager->ranged();
    ASSERT_GT(gun.setting.curentBullet, 1);
    const int before = gun.countAmmo;
    manager->Shoot();
    EXPECT_EQ(Bullets(), size_t(gun.setting.curentBullet));
    EXPECT_EQ(gun.countAmmo, before - 1);
    // Wear is charged per shot, not per pellet.
    EXPECT_EQ(owner->wornCount, 1);
    EXPECT_FLOAT_EQ(owner->lastWorn.status, 90 - gun.setting.statusMinus);
    // Pellets spread within the scatter and fly level.
    for (Bullet* b : engine.FindComponents<Bullet>()) {
        EXPECT_FLOAT_EQ(b->direction.y, 0);
        // The direction carries the speed as its length, so scatter may turn a pellet but not make
        // it faster or slower.
        EXPECT_NEAR(glm::length(b->direction), gun.setting.speedBullet, 1e-3f);
    }
}

TEST_F(WeaponTest, ABulletDrawsATracerFromItselfBackTowardTheMuzzle) {
    manager->setChoose(Make("Pistol", 50));
    manager->Shoot();
    ASSERT_EQ(Bullets(), 1u);
    Bullet& bullet = *engine.FindComponents<Bullet>().front();
    ASSERT_NE(bullet.tracer(), nullptr);
    // Read before any frame runs, while the bullet is still where it was made.
    const Vec3 muzzle = bullet.transform().position();
    float longest = 0;
    // Twenty frames are a third of a second, far less than a bullet's three seconds of life.
    for (int frame = 0; frame < 20 && Bullets() == 1; ++frame) {
        Frames(1);
        const auto& line = bullet.tracer()->positions;
        ASSERT_EQ(line.size(), 2u);
        EXPECT_LT(glm::distance(line[0], bullet.transform().position()), 1e-3f) << "the line starts at the bullet";
        const float length = glm::distance(line[0], line[1]);
        EXPECT_LE(length, Bullet::kTracerLength + 1e-3f);
        // Early in the flight the distance from the muzzle is shorter than the full tracer, so
        // this is the tighter of the two limits.
        EXPECT_LE(length, glm::distance(line[0], muzzle) + 1e-3f) << "never behind the muzzle";
        longest = std::max(longest, length);
    }
    // A line of zero length would pass both upper limits above, so some growth is required too.
    EXPECT_GT(longest, 1.0f) << "the tracer stretches out as the bullet flies";
}

// Durability 1 is used up by one shot. The owner is told with the old record, the gun's own item
// drops to 0, and the shot stops before it takes a cartridge or starts a reload.
TEST_F(WeaponTest, TheShotThatBreaksTheWeaponEndsThere) {
    manager->setChoose(Make("Pistol", 1));
    RangedWeapons& gun = *manager->ranged();
    const int loaded = gun.countAmmo;
    manager->Shoot();
    ASSERT_EQ(owner->broken.size(), 1u);
    EXPECT_FLOAT_EQ(owner->broken[0].status, 1);  // removed while its record still matches
    EXPECT_EQ(gun.item().status, 0);
    EXPECT_EQ(gun.countAmmo, loaded);
    EXPECT_TRUE(owner->triggers.empty());  // no reload with bare hands
    const size_t fired = Bullets();
    manager->Shoot();
    EXPECT_EQ(Bullets(), fired);
    EXPECT_EQ(owner->broken.size(), 1u);
}

// The ability takes its percentage off the wear: 125 % of 8 is 10, and 8 - 10 = -2 must count as
// no wear, or the shot would raise 50 to 52.
TEST_F(WeaponTest, ShotsWearTheWeaponButNeverMendItAtTheTopAbilityLevel) {
    Abilities abilities;
    SetPlayerAbilities(&abilities);
    for (int level : {0, abilities.weaponDawnAbility.GetLengtn() - 1}) {  // 0 % and 125 %
        abilities.weaponDawnAbility.curent = level;
        manager->setChoose(Make("Pistol", 50));
        // Set after choosing, on the weapon now in hand.
        manager->ranged()->setting.statusMinus = 8;  // 8 - 125 % of 8 = -2
        manager->Shoot();
        const float left = manager->ranged()->item().status;
        if (level == 0) {
            EXPECT_LT(left, 50) << "a shot wears the weapon";
        } else {
            EXPECT_EQ(left, 50) << "above 100 % a shot costs nothing, and gives nothing back";
        }
    }
    // The abilities live on this test's stack, so the global pointer is dropped before they go.
    SetPlayerAbilities(nullptr);
}

TEST_F(WeaponTest, ARemoteCopyFiresHarmlessBulletsAndLosesNothing) {
    // Set before the weapon is chosen, so that both equipping and shooting see a remote owner.
    owner->remote = true;
    manager->setChoose(Make("Pistol", 50));
    RangedWeapons& gun = *manager->ranged();
    const int loaded = gun.countAmmo;
    manager->Shoot();
    ASSERT_EQ(Bullets(), 1u);
    EXPECT_TRUE(engine.FindComponents<Bullet>()[0]->harmless);
    EXPECT_EQ(gun.countAmmo, loaded);
    EXPECT_EQ(owner->wornCount, 0);
    EXPECT_EQ(gun.gameObject().layer(), combat_layers::kOtherPlayer);
}

TEST_F(WeaponTest, ABladeHurtsOnlyInsideItsStrikeWindow) {
    manager->setChoose(Make("Knife", 90));
    combat::Weapon& knife = *manager->weaponObj;
    Receiver* target = nullptr;
    GameObject& enemy = engine.CreateObject("Enemy");
    enemy.AddComponent<BoxCollider>().SetSize({1, 2, 1});
    target = &enemy.AddComponent<Receiver>();
    // The enemy overlaps the blade from the start, so the strike window alone decides whether it
    // is hurt.
    enemy.transform().SetPosition(knife.transform().position());
    Frames(3);
    EXPECT_TRUE(target->hits.empty());  // passes through outside the window

    manager->StartAnimationAttack();  // the enemy is already inside the blade
    Frames(2);
    // Two frames in contact still make one hit and one step of wear.
    ASSERT_EQ(target->hits.size(), 1u);
    EXPECT_EQ(target->hits[0].killer, owner);
    const auto& damage = knife.setting.damage;
    // Damage is cut to whole points, so a roll near the minimum may land below it: 7.5 would
    // become 7.
    EXPECT_GE(target->hits[0].damage, std::trunc(damage.min));
    EXPECT_LE(target->hits[0].damage, damage.max);
    EXPECT_EQ(owner->wornCount, 1);
    manager->EndAnimationAttack();
}

// Fires projectiles without a gun, so speed, damage and place are exact.
class BulletTest : public WeaponTest {
protected:
    // The reference is good while the bullet lives; a test that waits for its end holds a Ref,
    // which turns false when the bullet is gone.
    Bullet& Fire(Vec3 from, Vec3 velocity, int damage = 12) {
        GameObject* made = CreateCombatObject(engine, kBulletTemplate, from);
        Bullet& b = *made->GetComponent<Bullet>();
        b.ActiveBullet(velocity, damage, owner);
        return b;
    }
    // Has no Rigidbody, so it stands still where it is put.
    Receiver& Target(Vec3 at, Vec3 size = {1, 2, 1}) {
        GameObject& o = engine.CreateObject("Target");
        o.transform().SetPosition(at);
        o.AddComponent<BoxCollider>().SetSize(size);
        return o.AddComponent<Receiver>();
    }
};

TEST_F(BulletTest, OnlyTheFirstBodyTouchedIsHurt) {
    // Two bodies close together: a fast bullet reaches both within one step.
    Receiver& first = Target({0, 1, 5}, {2, 2, 0.4f});
    Receiver& second = Target({0, 1, 5.5f}, {2, 2, 0.4f});
    Frames(1);
    // At 200 units a second a 1/60 s frame covers about 3.3 units, while both boxes fit between z
    // = 4.8 and z = 5.7.
    Fire({0, 1, 0}, {0, 0, 200});
    Frames(10);
    EXPECT_EQ(first.hits.size() + second.hits.size(), 1u);
    EXPECT_EQ(Bullets(), 0u);
}

// The bullets start 10 apart and meet at z = 5. Each then has a target beyond the other's starting
// point, so a hit on both shows that neither bullet was stopped.
TEST_F(BulletTest, BulletsFlyThroughEachOther) {
    SetUpCombatLayers(physics);  // as the game does when it starts
    Receiver& ahead = Target({0, 1, 14});
    Receiver& behind = Target({0, 1, -4});
    Frames(1);
    Fire({0, 1, 0}, {0, 0, 40});
    Fire({0, 1, 10}, {0, 0, -40});  // head-on along the same line
    // Each bullet has 13.5 units to the near face of its target, about 20 frames at this speed.
    Frames(40);
    EXPECT_EQ(ahead.hits.size(), 1u);
    EXPECT_EQ(behind.hits.size(), 1u);
}

TEST_F(BulletTest, StopVolumesEndABulletAndOtherTriggersLetItPass) {
    GameObject& stop = engine.CreateObject("Stop");
    stop.SetTag("BulletStopped");
    stop.transform().SetPosition({0, 1, 10});
    auto& volume = stop.AddComponent<BoxCollider>();
    volume.SetSize({4, 4, 1});
    volume.SetIsTrigger(true);
    GameObject& room = engine.CreateObject("Room");
    room.transform().SetPosition({0, 1, 5});
    auto& roomVolume = room.AddComponent<BoxCollider>();
    roomVolume.SetSize({4, 4, 2});
    roomVolume.SetIsTrigger(true);
    Receiver& behind = Target({0, 1, 14});
    Frames(1);
    Bullet& b = Fire({0, 1, 0}, {0, 0, 20});
    Ref<Bullet> bullet = &b;
    Frames(20);  // past the room volume
    // Fifty frames in all carry a free bullet 16.7 units, past the target's face at z = 13.5, so
    // the untouched target shows that the stop volume at z = 10 ended it.
    Frames(30);
    EXPECT_FALSE(bullet);
    EXPECT_TRUE(behind.hits.empty());
}

TEST_F(BulletTest, ABulletLivesThreeSecondsAndIgnoresItsShooter) {
    owner->gameObject().AddComponent<BoxCollider>().SetSize({1, 2, 1});
    Frames(1);
    // Starts inside the shooter's own box and is slow enough to spend half a second leaving it.
    Ref<Bullet> bullet = &Fire({0, 0, 0}, {0, 0, 1});
    Frames(int(2.9f * 60));
    ASSERT_TRUE(bullet);
    EXPECT_FALSE(bullet->istrue);
    // Brings the total from 174 to 186 frames, 3.1 seconds, just over the limit.
    Frames(12);
    EXPECT_FALSE(bullet);
}

TEST_F(BulletTest, WithoutALocalPlayerABulletIsDiscarded) {
    // Clears just the global; the owner object still exists and is passed as the shooter.
    Core::player = nullptr;
    Ref<Bullet> bullet = &Fire({0, 0, 0}, {0, 0, 5});
    Frames(1);
    EXPECT_FALSE(bullet);
}

TEST_F(BulletTest, AHarmlessShellStillExplodesButHurtsNothing) {
    Receiver& target = Target({0, 1, 3});
    Frames(1);
    GameObject* made = CreateCombatObject(engine, kShellTemplate, {0, 1, 0});
    Bullet& shell = *made->GetComponent<Bullet>();
    // Set before the shell is activated, so the whole flight and the blast are harmless.
    shell.harmless = true;
    shell.ActiveBullet({0, 0, 20}, 50, owner);
    // Enough for 6.7 units, while the target's face is 2.5 away; the shell must be gone by then.
    Frames(20);
    EXPECT_TRUE(target.hits.empty());
    EXPECT_EQ(engine.FindComponents<Bullet>().size(), 0u);
}

TEST_F(BulletTest, AGrenadeGoesOffOnTheGroundAtItsFirstContact) {
    GameObject& ground = engine.CreateObject("Ground");
    ground.AddComponent<BoxCollider>().SetSize({50, 1, 50});
    ground.transform().SetPosition({0, -0.5f, 0});
    // Stands two units to the side, where the blast can reach it; the boom flag below tells blast
    // damage from a plain touch.
    Receiver& target = Target({2, 1, 0});
    GameObject* made = CreateCombatObject(engine, "Items/Grenade", {0, 1.5f, 0});
    Grenade& grenade = *made->GetComponent<Grenade>();
    Frames(1);
    grenade.ThrowGranade({1, 0, 0}, 30, owner);
    Frames(120);
    ASSERT_EQ(target.hits.size(), 1u);
    EXPECT_EQ(target.hits[0].damage, 30);
    EXPECT_TRUE(target.hits[0].boom);
}

// Three lanes, at x = 0, -6 and 6, each carry one shot, so every mark can be traced to what was
// struck.
TEST_F(BulletTest, ShotsLeaveHolesInWhatStandsStillAndBloodOnTheGroundUnderTheHurt) {
    GameObject& ground = engine.CreateObject("Ground");
    ground.AddComponent<BoxCollider>().SetSize({50, 1, 50});
    ground.transform().SetPosition({0, -0.5f, 0});
    GameObject& wall = engine.CreateObject("Wall");
    wall.AddComponent<BoxCollider>().SetSize({4, 4, 1});
    wall.transform().SetPosition({0, 2, 10});
    GameObject& crate = engine.CreateObject("Crate");
    crate.AddComponent<BoxCollider>().SetSize({1, 1, 1});
    // The body makes the crate movable, and a hole left in the air would not follow it.
    crate.AddComponent<Rigidbody>();
    crate.transform().SetPosition({-6, 0.5f, 5});
    Target({6, 1, 5}, {1, 2, 1});
    Frames(1);
    Fire({0, 1, 0}, {0, 0, 40});
    Fire({-6, 0.5f, 0}, {0, 0, 40});
    Fire({6, 1, 0}, {0, 0, 40});
    Frames(30);
    // A copy, because the marks are sorted by kind below to make the checks independent of the
    // order of impact.
    std::vector<Decal> marks = DecalPool::In(engine).decals();
    ASSERT_EQ(marks.size(), 2u) << "a hole in the wall and blood; the loose crate keeps none";
    std::sort(marks.begin(), marks.end(), [](const Decal& a, const Decal& b) { return a.kind < b.kind; });
    EXPECT_EQ(marks[0].kind, DecalKind::bulletHole);
    // The wall is 1 thick around z = 10, so the near face is at 9.5, and its normal points back at
    // the shooter.
    EXPECT_NEAR(marks[0].position.z, 9.5f, 0.1f) << "on the face the shot came from";
    EXPECT_NEAR(marks[0].normal.z, -1, 0.01f);
    EXPECT_EQ(marks[1].kind, DecalKind::blood);
    EXPECT_NEAR(marks[1].position.y, 0, 0.05f) << "on the ground, not on the victim";
    EXPECT_NEAR(marks[1].normal.y, 1, 0.01f);
}

TEST_F(BulletTest, ABlastScorchesTheGroundUnderIt) {
    GameObject& ground = engine.CreateObject("Ground");
    ground.AddComponent<BoxCollider>().SetSize({50, 1, 50});
    ground.transform().SetPosition({0, -0.5f, 0});
    Frames(1);
    // Set off one unit above the ground; the mark must lie straight below, at the same x, and is
    // there without another frame.
    SetOffExplosion(engine, "Effects/Explosion", {3, 1, 0}, 10, owner, true);
    const auto& marks = DecalPool::In(engine).decals();
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].kind, DecalKind::scorch);
    EXPECT_NEAR(marks[0].position.x, 3, 1e-3f);
    EXPECT_NEAR(marks[0].position.y, 0, 0.05f);
}

}  // namespace
}  // namespace hd::testing
