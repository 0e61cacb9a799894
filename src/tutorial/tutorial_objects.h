#pragma once
// The tutorial level's pieces: trigger volumes and readable signs that switch objects and fire
// steps, doors that lock a room, and rooms that hold their doors shut while enemies live.
#include "items/usable.h"
#include "platform/core/object.h"

#include <string>
#include <vector>

namespace hd {

class Animator;
class Collider;
class Registry;
class TutorialEnemy;
class TurotialBoss;

/// What an activator and a sign do when they fire: switch objects on and off, then run a step.
struct TutorialSwitch {
    bool once = false;
    std::vector<Ref<GameObject>> goToActivate;
    std::vector<Ref<GameObject>> goToDisable;
    /// The tutorial step to run ("ClearRoom", ...); "" runs none.
    std::string onTrigger;

    /// Fires if `self` is enabled; `once` disables it afterwards.
    void Fire(Component& self);
};

/// A trigger volume: anything entering it while it is enabled fires it.
class TutorialActivator : public Component, public TutorialSwitch {
public:
    void OnTriggerEnter(Collider& other) override;
};

/// A readable sign: used like any object in reach, it fires as an activator does.
class NameplateTutorial : public Component, public TutorialSwitch, public IUsable {
public:
    bool combineWithOther = false;
    float minDistance = 3;
    /// The highlight: shown while the player is within `minDistance`.
    Ref<GameObject> outline;

    void Update() override;
    void OnDisable() override;
    bool CombineWithOther() const override { return combineWithOther; }
    void Use() override;
    void Show(bool value) override;

private:
    ReachRegistration reach_;
};

class TutorialDoor : public Component {
public:
    enum class StatusDoor { open = 0, close = 1 };
    Ref<Animator> anim;
    float speed = 1;
    StatusDoor curentStatus = StatusDoor::close;
    Ref<Collider> col;
    /// The leaf, shown while the door is closed.
    Ref<GameObject> leaf;

    void Awake() override;
    void Open();
    void Close();
};

/// A trigger volume over a room: the player entering starts the fight (doors shut, the room's
/// enemies become the player's targets); the last enemy's death opens the doors again.
class TutorialRoom : public Component {
public:
    std::vector<Ref<TutorialEnemy>> tutorialEnemies;
    Ref<TurotialBoss> boss;
    std::vector<Ref<TutorialDoor>> tutorialDoors;
    bool isOpened = false;

    void Awake() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    /// An enemy of the room died.
    void RemoveEnemy(TutorialEnemy& enemy);

private:
    void CheckCleared();
};

/// The tutorial's crate: the same contents on every run (catalogue names, one entry a unit), so
/// its lesson (loot it, learn the recipe, craft it, buy from the trader) always works.
class TutorialCrate : public Component {
public:
    std::vector<std::string> items;

    void Awake() override;
};

void RegisterTutorialObjects(Registry& registry);

}  // namespace hd
