#pragma once
// Light of a figure's own: a resting glow (a boss's marked head) and the flash of a hit, when
// every mesh of the figure glows for a moment and fades back to its resting glow.
#include "platform/core/object.h"

#include <vector>

namespace hd {

/// Light added over the lit colour of the object's meshes (display colour).
class Glow : public Component {
public:
    Color color{0, 0, 0, 1};
};

class HitFlash : public Component {
public:
    /// The character's flash, added on its first hit.
    static HitFlash& On(GameObject& character);

    Color color{1, 0.45f, 0.4f, 1};
    float seconds = 0.15f;

    /// Starts (or restarts) the flash over every mesh of the character as it is now.
    void Flash();
    void Update() override;
    void OnDisable() override { Restore(); }
    bool flashing() const { return left_ > 0; }

private:
    struct Glowing {
        Ref<Glow> glow;
        Color rest;
        bool added;  // lit for the flash alone: switched off after it
    };
    void Apply(float strength);
    void Restore();

    std::vector<Glowing> glowing_;
    float left_ = 0;
};

}  // namespace hd
