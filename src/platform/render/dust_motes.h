#pragma once
// Dust hanging in a lamp's light: motes drifting slowly through the lit air under the lamp,
// lit by it (brightest near the bulb, gone at the edge of its reach, following its pulse).
// Nothing is simulated: each mote's place is a function of time, so motes off screen cost
// nothing and the same time always shows the same motes.
#include "platform/core/object.h"
#include "platform/render/lighting.h"

#include <cstdint>
#include <vector>

namespace hd {

class DustMotes : public Component {
public:
    int count = 28;
    float size = 0.055f;    ///< across one mote, units
    float radius = 2.2f;    ///< of the ball of air the motes drift in
    float below = 1.2f;     ///< how far under the light that ball's centre hangs
    float drift = 0.25f;    ///< how far a mote wanders from its place, units
    float fallSpeed = 0.05f;  ///< units a second; a mote sinking out of the ball comes back at its top
    float opacity = 0.6f;   ///< of a mote in full light
    uint32_t seed = 1;

    struct Mote {
        Vec3 position{0};
        float light = 0;  ///< 0..1: how lit it is, the light's colour and strength taken in
        Color color;      ///< the light's colour (display values) at that strength, alpha to match
    };

    /// Where the ball of air is (world space).
    Vec3 Center() const;
    /// The motes at `seconds`, lit by `light` (the lamp on this object): each one's place in
    /// the ball, how much light falls on it there, and the colour it shows.
    std::vector<Mote> MotesAt(double seconds, const LocalLight& light) const;
};

}  // namespace hd
