/*
 * Plays the training ground as a scripted player and turns the result into exitCode, 0 when each
 * stage worked and 1 otherwise. A single routine, Fight, steers through the joystick axes and an
 * injected mouse, but equips, revives and gives up by calling the inventory and the HUD directly.
 * Its stages build on one another: the picked-up items arm the fights, and the second death in the
 * vent leads to the new life. Each wait polls a shared time budget that restarts with the stage,
 * and a stage that overruns it ends the run. With stopAtBar set, the run ends early, once the
 * dummy's health bar is shown.
 */
#include "app/game/fight_bot.h"

#include "app/game/bot_paths.h"
#include "app/game/bot_steering.h"
#include "app/game/training.h"
#include "combat/explode.h"
#include "combat/health_bars.h"
#include "combat/training_dummy.h"
#include "combat/weapons.h"
#include "core/core.h"
#include "core/player_information_static.h"
#include "core/saved_game.h"
#include "items/inventory.h"
#include "items/world_item.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "player/camera_controll.h"
#include "player/player.h"
#include "ui/controls/controls.h"
#include "ui/hud/game_ui.h"

#include <functional>

namespace hd::app {
namespace {

// Game time allowed for one step, not for the whole run.
constexpr float kStallSeconds = 30;

// Null while there is no HUD or when it is of another type, so the first step waits for it before
// later ones use it unchecked.
GameUI* Hud() { return dynamic_cast<GameUI*>(Core::hud.get()); }

// Null until the ground exists and has a dummy with this component. The loops fetch it again at
// each step instead of keeping the raw pointer across a wait.
TrainingDummy* Dummy() {
    TrainingGround* ground = TrainingGround::current.get();
    return ground && ground->dummy ? ground->dummy->GetComponent<TrainingDummy>() : nullptr;
}

/// Points the desktop aim (the mouse) at `world`; touch play aims by itself.
void AimAt(Engine& engine, const Player& player, Vec3 world) {
    auto* input = engine.FindSystem<Input>();
    Camera* camera = player.cameraControll ? player.cameraControll->mainCamera : nullptr;
    if (!input || !camera) return;
    const Vec3 p = camera->WorldToScreenPoint(world);
    // The screen point is right only for the camera's present position, so the fighting loops aim
    // again at every step.
    input->InjectMouseMove(Vec2(p.x, p.y));
}

/// Where to aim so the weapon arm's line passes through the dummy: the hand is off the
/// character's centre line by the shoulder's width. The point is on the floor beside the
/// dummy's feet, so the aim ray meets the floor there and not the dummy's side.
Vec3 AimPoint(const Player& player, const TrainingDummy& dummy) {
    // With the dummy at (0, 0, 5) and the player's right along x, the point is (-0.38, 0.02, 5):
    // moved left by as much as the weapon hand sits to the right, and just above the dummy's base.
    return dummy.transform().position() + Vec3(0, 0.02f, 0) - player.transform().right() * 0.38f;
}

// Compares the catalogue's internal name and returns a copy of the first match, or FastItem::none
// when the inventory has no such item.
FastItem FindEntry(const PlayerInventory& inventory, const std::string& name) {
    for (const FastItem& item : inventory.items) {
        const Item* kind = Catalogue().GetItem(item);
        if (kind && kind->name == name) return item;
    }
    return FastItem::none;
}

}  // namespace

// The helpers below capture local variables by reference; these live in the coroutine's frame and
// so stay valid across each co_await.
Routine FightBot::Fight() {
    Engine& e = engine();
    std::string step = "waiting for the training ground";
    float stepStarted = 0;
    bool failed = false;
    // Starts a step: its name is logged and its 30-second budget begins.
    const auto begin = [&](std::string name) {
        step = std::move(name);
        stepStarted = float(e.time().time);
        log::Info("Bot: {}", step);
    };
    // Besides answering, this logs the error and sets failed. Loops poll it, while the code after
    // them tests failed, since a second call would log the stall again. Exactly 30 s is still
    // within the budget.
    const auto stalled = [&] {
        if (float(e.time().time) - stepStarted <= kStallSeconds) return false;
        log::Error("Bot: stalled for {} s while {}", kStallSeconds, step);
        failed = true;
        return true;
    };
    // Run after each fighting or walking loop, so that the last stick and attack values do not
    // carry over into the next step. The quick slot's axis is not included.
    const auto release = [] {
        JoystickManager::SetAxis("Move", Vec2(0), false);
        JoystickManager::SetAxis("Attack", false);
    };
    // Lets go of the controls and stores the code before asking the engine to quit. It does not
    // stop the routine itself, hence the co_return at the early exits.
    const auto finish = [&](int code) {
        release();
        exitCode = code;
        e.RequestQuit();
    };

    // The first step does not go through begin, so its clock is started here; otherwise its budget
    // would count from time zero.
    stepStarted = float(e.time().time);
    // Later steps use the ground, the dummy and the HUD without checking for null, so all of them
    // must be there first.
    co_await Wait::Until([&] {
        TrainingGround* g = TrainingGround::current.get();
        return stalled() || (g && g->built > 0 && LocalCharacter() && Dummy() && Hud());
    });
    if (failed) co_return finish(1);
    // Compared at the end with the count at that time, to see that the ground was built again for
    // the new life.
    const int firstLife = TrainingGround::current->built;

    // The screenshot run: wait for the target choice to show the dummy's bar.
    if (stopAtBar) {
        begin("waiting for the dummy's bar");
        // An active bar alone could belong to another target, so its hp must be this very dummy.
        co_await Wait::Until([&] {
            OtherHealthBar* bars = CurrentHealthBars();
            return stalled() || (bars && bars->enemyBar.active && bars->enemyBar.hp.get() == Dummy());
        });
        if (failed) co_return finish(1);
        for (int i = 0; i < 3; ++i) co_await Wait::Frame();  // drawn at least once
        log::Info("Bot: the dummy's bar is shown");
        co_return finish(0);
    }

    // Pick both weapons and the bandages up, one after the other.
    for (const Ref<GameObject>& pickUp : std::vector<Ref<GameObject>>(TrainingGround::current->pickUps)) {
        // The list was copied because picking up removes objects while the loop waits; a reference
        // whose object has gone is skipped.
        if (!pickUp) continue;
        auto* holder = pickUp->GetComponent<ContainerItem>();
        if (!holder) continue;
        // Copied now, because the holder disappears together with its pick-up.
        const FastItem picked = holder->item;
        begin("picking up " + Catalogue().GetItem(picked)->name);
        Ref<GameObject> item = pickUp;
        // The reference turning empty is the sign that the item was taken. Until then Use is
        // repeated at each fixed step, but only while the player is in the Defolt state, and
        // holder is valid as long as item is.
        while (item && !stalled()) {
            if (Player* p = LocalCharacter(); p && p->PlayerStates() == States::Defolt) holder->Use();
            co_await Wait::FixedStep();
        }
        if (failed) co_return finish(1);
        // A backpack is worn at once: the launcher would not fit in the hands-only load.
        if (const auto* clothes = dynamic_cast<const Clothes*>(Catalogue().GetItem(picked)))
            if (PlayerInventory* inventory = e.FindComponent<PlayerInventory>())
                inventory->Set(clothes->Slot(), FindEntry(*inventory, clothes->name));
    }
    PlayerInventory* inventory = e.FindComponent<PlayerInventory>();
    const FastItem pistol = FindEntry(*inventory, "Item.Pistol");
    const FastItem knife = FindEntry(*inventory, "Item.Knife");
    const FastItem bandages = FindEntry(*inventory, "Item.Bandage");
    const FastItem launcher = FindEntry(*inventory, "Item.GrenadeLauncher");
    // Everything is checked before the first Set, so a missing item ends the run here and not as a
    // puzzling failure in a later fight.
    if (pistol.IsNone() || knife.IsNone() || bandages.IsNone() || launcher.IsNone()) {
        log::Error("Bot: the picked-up items are not in the inventory");
        co_return finish(1);
    }
    begin("equipping the pistol, the knife and the bandages");
    // Slot 0, the pistol, is made the current weapon and the knife waits in slot 1, which is what
    // the later switch of weapons counts on.
    inventory->curentWeapon = 0;
    inventory->Set(0, pistol);
    inventory->Set(1, knife);
    inventory->Set(equipment::kQuickSlot, bandages);

    // Shoot until the dummy falls, with at least one reload on the way.
    begin("shooting the dummy");
    bool reloaded = false;
    // The dummy stands up again after a fall, so a fall is recognised by the growing count and not
    // by its present state.
    const int deathsBefore = Dummy()->deaths;
    while (!stalled()) {
        Player* p = LocalCharacter();
        TrainingDummy* dummy = Dummy();
        if (!p || !dummy) break;
        const RangedWeapons* gun = p->weaponManager ? p->weaponManager->ranged() : nullptr;
        if (!gun) {
            log::Error("Bot: the pistol is not in hand");
            co_return finish(1);
        }
        if (gun->isReloading && !reloaded) {
            reloaded = true;
            log::Info("Bot: reloading");
        }
        // Both conditions are needed, in either order: if the dummy falls before the first reload,
        // the bot keeps firing, and the loop ends once a reload is seen, as the count is already
        // higher.
        if (reloaded && dummy->deaths > deathsBefore) break;
        AimAt(e, *p, AimPoint(*p, *dummy));
        JoystickManager::SetAxis("Attack", true);
        co_await Wait::FixedStep();
    }
    release();
    if (failed) co_return finish(1);
    log::Info("Bot: the dummy is down (shot)");

    // Knife it once it stands again.
    begin("knifing the dummy");
    inventory->SwitchCurentWeapon();
    // Counted afresh, since the dummy may have fallen more than once during the shooting.
    const int deathsShot = Dummy()->deaths;
    while (!stalled()) {
        Player* p = LocalCharacter();
        TrainingDummy* dummy = Dummy();
        if (!p || !dummy) break;
        if (dummy->deaths > deathsShot) break;
        const Vec3 to = dummy->transform().position() - p->transform().position();
        // Beyond 0.7 the bot walks towards the dummy without attacking; within it, the bot stands
        // still and swings only while the dummy is a living target.
        const bool close = Flat(dummy->transform().position(), p->transform().position()) < 0.7f;
        JoystickManager::SetAxis("Move", close ? Vec2(0) : StickFor(*p, to), !close);
        AimAt(e, *p, AimPoint(*p, *dummy));
        JoystickManager::SetAxis("Attack", close && dummy->IsLivingTarget());
        if (close) {
            // Face the dummy squarely with the knife arm: the swing sweeps in front of it.
            Vec3 face = AimPoint(*p, *dummy) - p->transform().position();
            // The height is dropped so that the player turns without tilting. The length check
            // below avoids normalizing a zero vector, which would give an invalid rotation.
            face.y = 0;
            if (glm::length(face) > 1e-3f) p->SetRotationNow(math::LookRotation(glm::normalize(face), math::Up));
        }
        co_await Wait::FixedStep();
    }
    release();
    if (failed) co_return finish(1);
    log::Info("Bot: the dummy is down (knifed)");

    // Blast it with launcher shells from a step back once it stands again.
    begin("blasting the dummy with the grenade launcher");
    // Slot 1 is still the current one after the knife, so the launcher replaces the knife there
    // and needs no further switch.
    inventory->Set(1, launcher);
    const int deathsKnifed = Dummy()->deaths;
    bool blasted = false;
    while (!stalled()) {
        Player* p = LocalCharacter();
        TrainingDummy* dummy = Dummy();
        if (!p || !dummy) break;
        // Remembered once seen, because an explosion may be gone by the step in which the death is
        // counted. A fall without an explosion does not finish this stage.
        for (const Explode* blast : e.FindComponents<Explode>()) blasted = blasted || blast->isExplode;
        if (dummy->deaths > deathsKnifed && blasted) break;
        const Vec3 away = p->transform().position() - dummy->transform().position();
        // The knife fight ends close to the dummy, so the bot first backs off along the line away
        // from it and fires only beyond 3.5.
        const bool far = Flat(dummy->transform().position(), p->transform().position()) > 3.5f;
        JoystickManager::SetAxis("Move", far ? Vec2(0) : StickFor(*p, away), !far);
        AimAt(e, *p, AimPoint(*p, *dummy));
        JoystickManager::SetAxis("Attack", far && dummy->IsLivingTarget());
        co_await Wait::FixedStep();
    }
    release();
    if (failed) co_return finish(1);
    log::Info("Bot: the dummy is down (blasted)");

    begin("using a bandage from the quick slot");
    const int bandagesBefore = inventory->Get(equipment::kQuickSlot).count;
    // The axis is held until the stack's count changes, which shows that a bandage was really
    // used.
    while (!stalled() && inventory->Get(equipment::kQuickSlot).count == bandagesBefore) {
        JoystickManager::SetAxis("QuickSlot", true);
        co_await Wait::Frame();
    }
    // The release helper does not cover this axis, so it is let go here, before the failure check
    // can leave the routine.
    JoystickManager::SetAxis("QuickSlot", false);
    if (failed) co_return finish(1);

    // Die in the vent twice: revived by a revival item in between.
    for (int life = 0; life < 2; ++life) {
        begin(life == 0 ? "walking into the vent" : "walking into the vent again");
        while (!stalled()) {
            Player* p = LocalCharacter();
            if (!p) break;
            if (p->die) break;
            const Vec3 spot = TrainingGround::current->ventSpot;
            // Within 0.3 of the spot the bot lets go of the stick and stands there until the
            // player dies.
            const bool under = Flat(spot, p->transform().position()) < 0.3f;
            JoystickManager::SetAxis("Move", under ? Vec2(0) : StickFor(*p, spot - p->transform().position()), !under);
            co_await Wait::FixedStep();
        }
        release();
        if (failed) co_return finish(1);
        log::Info("Bot: died in the vent");
        begin("waiting for the revival panel");
        // Death comes before the panel, so its shown flag is awaited before anything is asked of
        // it.
        co_await Wait::Until([&] { return stalled() || (Hud() && Hud()->revival.shown); });
        if (failed) co_return finish(1);
        // The second death is left unrevived: giving up below needs a dead player with the panel
        // shown.
        if (life == 1) break;
        begin("reviving with a revival item");
        // The bot grants itself the item, so the revival does not depend on what the player
        // carries.
        Core::pis->defibrillator += 1;
        if (!Hud()->revival.Use(*Hud())) {
            log::Error("Bot: the revival item was refused");
            co_return finish(1);
        }
        // Being alive is not enough: the next pass walks again, so the player must also be back in
        // the Defolt state.
        co_await Wait::Until([&] {
            Player* p = LocalCharacter();
            return stalled() || (p && !p->die && p->PlayerStates() == States::Defolt);
        });
        if (failed) co_return finish(1);
        log::Info("Bot: revived with {:.0f} health", Core::pis->health);
    }

    begin("giving up and starting a new life");
    Hud()->revival.Die(*Hud());
    Hud()->EndGame();
    // A living player alone would not prove a new life, so the ground's build count must also have
    // grown, for example from 1 to 2.
    co_await Wait::Until([&] {
        Player* p = LocalCharacter();
        return stalled() || (TrainingGround::current && TrainingGround::current->built > firstLife && p && !p->die);
    });
    if (failed) co_return finish(1);
    const GameState* saved = PlayerInformationStatic::gameState.get();
    // The saved state must exist and look like a fresh life, with no kills and health above zero;
    // otherwise the run fails even though the player is alive again.
    if (!saved || saved->playerStatic.countKills != 0 || saved->playerStatic.health <= 0) {
        log::Error("Bot: the save does not hold the new life");
        co_return finish(1);
    }
    log::Info("Bot: a new life started; the save holds it");
    finish(0);
}

}  // namespace hd::app
