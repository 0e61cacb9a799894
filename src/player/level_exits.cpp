/*
 * Moves the local player out of a level by loading another scene by name. Both exits take that
 * name from the current shelter floor's settings if there are any, otherwise they keep the one
 * they were given. `Teleport` becomes usable through its trigger, `MoveTo` through a distance
 * check that also drives its highlight.
 */
#include "player/level_exits.h"

#include "core/core.h"
#include "core/game_manager.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/outline.h"
#include "player/player.h"
#include "shelter/shelter.h"

namespace hd {

// A collider on a child part is judged by the object that carries its rigidbody; without a
// rigidbody its own object counts.
bool IsLocalPlayerBody(const Collider& collider) {
    const Rigidbody* body = collider.attachedRigidbody();
    const GameObject& object = body ? body->gameObject() : collider.gameObject();
    const Player* player = object.GetComponent<Player>();
    return player && object.tag() == "Player" && !player->remoteCopy;
}

void SetHighlight(GameObject& object, bool on) {
    Outline* outline = object.GetComponent<Outline>();
    if (!outline && on) outline = &object.AddComponent<Outline>();
    if (outline) outline->SetEnabled(on);
}

namespace {
void LoadLevel(const std::string& level) {
    if (GameManager* gm = Core::gameManager.get()) gm->LoadScene(level);
}
}  // namespace

// --- Teleport --------------------------------------------------------------------------------

void Teleport::Start() {
    if (const shelter::ProceduralGenerate* floor = Core::proceduralGenerate.get(); floor && floor->settings)
        nameLevel = floor->settings->nextFloor;
}

void Teleport::Update() {
    const LocalPlayer* player = Core::player.get();
    shelter::ProceduralDoor* leaf = door.get();
    if (!player || !leaf) return;
    const bool near = glm::distance(player->transform().position(), transform().position()) < kDoorDistance;
    // An empty `near_` equals neither true nor false, so the first comparison always passes and
    // the door is set to match; after that only a change moves it.
    if (near == near_) return;
    near_ = near;
    if (near) leaf->Open();
    else leaf->Close();
}

void Teleport::OnDestroy() {
    if (UsablePlayer* player = CurrentUsablePlayer()) player->RemoveObjects(*this);
}

void Teleport::OnTriggerEnter(Collider& other) {
    if (!IsLocalPlayerBody(other)) return;
    // Registered even after this call, because with `ask` set the player may still be here behind
    // the prompt.
    if (nextTeleport) Use();
    if (UsablePlayer* player = CurrentUsablePlayer()) player->AddObjects(*this);
}

void Teleport::OnTriggerExit(Collider& other) {
    if (!IsLocalPlayerBody(other)) return;
    if (UsablePlayer* player = CurrentUsablePlayer()) player->RemoveObjects(*this);
}

void Teleport::Use() {
    if (nameLevel.empty()) return;
    // Without a HUD, or when it does not show the menu, the level loads without asking.
    if (ask)
        if (GameHud* hud = Core::hud.get(); hud && hud->ShowNextFloorMenu(nameLevel)) return;
    LoadLevel(nameLevel);
}

// --- MoveTo ----------------------------------------------------------------------------------

void MoveTo::Start() {
    if (const shelter::ProceduralGenerate* floor = Core::proceduralGenerate.get(); floor && floor->settings)
        nameLevel = floor->settings->nameLevelStart;
    SetHighlight(gameObject(), false);
}

void MoveTo::Update() { Show(reach_.Update(*this, transform().position(), kReach)); }

void MoveTo::OnDestroy() { reach_.Leave(*this); }

void MoveTo::Show(bool value) {
    // Called every frame from `Update`, so only a change reaches the outline.
    if (value == shown_) return;
    shown_ = value;
    SetHighlight(gameObject(), value);
}

void MoveTo::Use() {
    if (!nameLevel.empty()) LoadLevel(nameLevel);
}

}  // namespace hd
