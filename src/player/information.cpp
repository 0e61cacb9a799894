/*
 * Drains food and water every frame and takes health while either is empty.
 */
#include "player/information.h"

#include "platform/core/engine.h"

#include <algorithm>

namespace hd {

void Information::Update() {
    if (die) return;
    const float dt = engine().time().deltaTime;
    food -= food_factor * dt;
    water -= water_factor * dt;
    // With both empty the two losses add up: 0.2 a second at the default factors.
    if (water <= 0) health -= water_factor * dt;
    if (food <= 0) health -= food_factor * dt;
    food = std::clamp(food, 0.0f, 100.0f);
    water = std::clamp(water, 0.0f, 100.0f);
    health = std::clamp(health, 0.0f, 100.0f);
}

void Information::Reset() { health = food = water = 100; }

}  // namespace hd
