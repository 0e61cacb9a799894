/*
 * Switches, doors, rooms and the crate that drive the tutorial level. Activators and signs share
 * one Fire, which flips objects and then runs a step. A room's fight starts when the player
 * enters: its doors close and its enemies become targets. Dying enemies report back through
 * RemoveEnemy, Update sweeps up the rest, and both end in CheckCleared, which reopens the doors
 * and fires the next step.
 */
#include "tutorial/tutorial_objects.h"

#include "items/catalogue.h"
#include "items/container.h"
#include "platform/animation/animation.h"
#include "platform/core/log.h"
#include "platform/physics/colliders.h"
#include "platform/template/template.h"
#include "player/player.h"
#include "tutorial/tutorial_controller.h"
#include "tutorial/tutorial_enemies.h"

#include <algorithm>

namespace hd {

void TutorialSwitch::Fire(Component& self) {
    if (!self.enabled()) return;
    // Disabled before anything is switched, so a chain of events set off below cannot fire it a
    // second time.
    if (once) self.SetEnabled(false);
    for (const Ref<GameObject>& o : goToActivate)
        if (o) o->SetActive(true);
    // Runs after the activations, so an object named in both lists ends up inactive.
    for (const Ref<GameObject>& o : goToDisable)
        if (o) o->SetActive(false);
    FireTutorialStep(onTrigger);
}

void TutorialActivator::OnTriggerEnter(Collider& /*other*/) { Fire(*this); }

void NameplateTutorial::Update() { Show(reach_.Update(*this, transform().position(), minDistance)); }

// Update no longer runs once the sign is disabled, so the reach registration and the highlight are
// both cleared here.
void NameplateTutorial::OnDisable() {
    reach_.Leave(*this);
    Show(false);
}

void NameplateTutorial::Use() { Fire(*this); }

void NameplateTutorial::Show(bool value) {
    // Update calls this every frame, so the object is touched only when its state changes.
    if (outline && outline->activeSelf() != value) outline->SetActive(value);
}

// A door starts with status close, so this Open is a real change that clears the passage. Starting
// as open would make Open return early and leave the leaf standing.
void TutorialDoor::Awake() {
    if (anim) anim->speed = speed;
    Open();
}

void TutorialDoor::Open() {
    if (curentStatus == StatusDoor::open) return;
    curentStatus = StatusDoor::open;
    // A trigger collider lets bodies pass; Close makes it solid again.
    if (col) col->SetIsTrigger(true);
    if (leaf) leaf->SetActive(false);
    if (anim) anim->SetTrigger("Open");
}

void TutorialDoor::Close() {
    if (curentStatus == StatusDoor::close) return;
    curentStatus = StatusDoor::close;
    if (col) col->SetIsTrigger(false);
    if (leaf) leaf->SetActive(true);
    if (anim) anim->SetTrigger("Close");
}

// Enemies need this link: without a room FindTarget never picks a target and Dead has nobody to
// tell.
void TutorialRoom::Awake() {
    for (const Ref<TutorialEnemy>& enemy : tutorialEnemies)
        if (enemy) enemy->room = this;
}

void TutorialRoom::OnTriggerEnter(Collider& other) {
    if (isOpened || !other.gameObject().CompareTag("Player")) return;
    // Enemies may die before the player enters. If none are left, no fight starts and the doors
    // are not touched. The enemies kept are known to be valid, so the loop below uses them without
    // a null check.
    std::erase_if(tutorialEnemies, [](const Ref<TutorialEnemy>& e) { return !e || e->die; });
    if (tutorialEnemies.empty()) return;
    // From here on the enemies' FindTarget may pick the player.
    isOpened = true;
    for (const Ref<TutorialDoor>& door : tutorialDoors)
        if (door) door->Close();
    std::vector<Ref<GameObject>> targets;
    for (const Ref<TutorialEnemy>& enemy : tutorialEnemies) {
        targets.emplace_back(&enemy->gameObject());
        if (enemy->individualHP) enemy->ShowBar();
    }
    // The collider may sit on a child of the player's object, hence the search through its
    // parents.
    if (auto* player = other.gameObject().GetComponentInParent<Player>()) player->SetTargets(targets);
}

void TutorialRoom::RemoveEnemy(TutorialEnemy& enemy) {
    std::erase_if(tutorialEnemies, [&](const Ref<TutorialEnemy>& e) { return !e || e.get() == &enemy; });
    CheckCleared();
}

// Catches enemies that were destroyed or died without calling RemoveEnemy, which would otherwise
// keep the doors shut.
void TutorialRoom::Update() {
    std::erase_if(tutorialEnemies, [](const Ref<TutorialEnemy>& e) { return !e || e->die; });
    CheckCleared();
}

void TutorialRoom::CheckCleared() {
    if (!isOpened || !tutorialEnemies.empty()) return;
    // Cleared before the step fires, so one fight ends once: after RemoveEnemy drops the last
    // enemy, the next Update finds isOpened false and returns.
    isOpened = false;
    for (const Ref<TutorialDoor>& door : tutorialDoors)
        if (door) door->Open();
    // A room without a boss sends the player on to search; the boss room ends the tutorial.
    FireTutorialStep(boss ? "EndTutorial" : "Marauding");
}

void TutorialCrate::Awake() {
    // An inventory already on the object wins, and the item list is then ignored.
    if (gameObject().GetComponent<ObjectInventory>()) return;
    auto& crate = gameObject().AddComponent<ObjectInventory>();
    crate.nameShow = gameObject().name();
    crate._CombineWithOther = true;
    for (const std::string& name : items) {
        const Item* kind = Catalogue().FindByName(name);
        // An unknown name is logged and skipped; the remaining names are still added.
        if (!kind) {
            log::Error("The tutorial's crate names \"{}\", which is not in the catalogue", name);
            continue;
        }
        crate.AddItem(kind->GetFastItem(engine().random()), true);
    }
}

void RegisterTutorialObjects(Registry& r) {
    r.Struct<TutorialSwitch>("TutorialSwitch")
        .Field("once", &TutorialSwitch::once)
        .Field("goToActivate", &TutorialSwitch::goToActivate)
        .Field("goToDisable", &TutorialSwitch::goToDisable)
        .Field("onTrigger", &TutorialSwitch::onTrigger);
    r.Component<TutorialActivator>("TutorialActivator").Base<TutorialSwitch>();
    r.Component<NameplateTutorial>("NameplateTutorial")
        .Base<TutorialSwitch>()
        .Field("CombineWithOther", &NameplateTutorial::combineWithOther)
        .Field("minDistance", &NameplateTutorial::minDistance)
        .Field("outline", &NameplateTutorial::outline);
    r.Enum<TutorialDoor::StatusDoor>("StatusDoor", {{"open", TutorialDoor::StatusDoor::open},
                                                    {"close", TutorialDoor::StatusDoor::close}});
    // The status is not a field, so level data cannot set it and Awake can rely on its starting
    // value.
    r.Component<TutorialDoor>("TutorialDoor")
        .Field("anim", &TutorialDoor::anim)
        .Field("speed", &TutorialDoor::speed)
        .Field("col", &TutorialDoor::col)
        .Field("leaf", &TutorialDoor::leaf);
    r.Component<TutorialCrate>("TutorialCrate").Field("items", &TutorialCrate::items);
    r.Component<TutorialRoom>("TutorialRoom")
        .Field("tutorialEnemies", &TutorialRoom::tutorialEnemies)
        .Field("boss", &TutorialRoom::boss)
        .Field("tutorialDoors", &TutorialRoom::tutorialDoors);
}

}  // namespace hd
