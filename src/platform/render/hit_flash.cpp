/*
 * Lights up a character's meshes for a moment and fades them back. Flash notes each part's resting
 * colour, Update adds less of the flash colour as time runs down, and Restore puts the noted
 * colours back and empties the list. OnDisable restores too, so a flash cut short leaves no part
 * lit.
 */
#include "platform/render/hit_flash.h"

#include "platform/core/engine.h"
#include "platform/render/mesh.h"

#include <algorithm>

namespace hd {

HitFlash& HitFlash::On(GameObject& character) {
    if (auto* flash = character.GetComponent<HitFlash>()) return *flash;
    return character.AddComponent<HitFlash>();
}

void HitFlash::Flash() {
    // Goes first: a hit during a flash would otherwise note the brightened colour as the resting
    // one.
    Restore();
    for (MeshRenderer* r : gameObject().GetComponentsInChildren<MeshRenderer>()) {
        GameObject& part = r->gameObject();
        Glow* glow = part.GetComponent<Glow>();
        // A glow of the flash's own (none before, or one an earlier flash left switched off).
        const bool added = !glow || !glow->enabled();
        if (!glow) glow = &part.AddComponent<Glow>();
        if (added) {
            glow->color = {0, 0, 0, 1};
            glow->SetEnabled(true);
        }
        glowing_.push_back({glow, glow->color, added});
    }
    // Zero means no flash is running, so even a zero `seconds` gets a moment.
    left_ = std::max(seconds, 1e-3f);
    Apply(1);
}

void HitFlash::Update() {
    if (left_ <= 0) return;
    left_ -= engine().time().deltaTime;
    if (left_ <= 0) return Restore();
    Apply(left_ / std::max(seconds, 1e-3f));
}

void HitFlash::Apply(float strength) {
    for (const Glowing& g : glowing_) {
        if (!g.glow) continue;
        g.glow->color = {std::min(1.f, g.rest.r + color.r * strength), std::min(1.f, g.rest.g + color.g * strength),
                         std::min(1.f, g.rest.b + color.b * strength), 1};
    }
}

void HitFlash::Restore() {
    for (const Glowing& g : glowing_) {
        if (!g.glow) continue;
        g.glow->color = g.rest;
        // Switched off at rest, so the renderer does not visit it every frame.
        if (g.added) g.glow->SetEnabled(false);
    }
    glowing_.clear();
    left_ = 0;
}

}  // namespace hd
