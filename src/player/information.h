#pragma once
// Standalone vital signs for level props that live on their own (no player record): food and
// water run down by their factors a second; an empty one eats into health. Everything stays
// within 0..100 after each frame; the set* helpers add without limits.
#include "platform/core/object.h"

namespace hd {

class Information : public Component {
public:
    float food_factor = 0.1f;
    float water_factor = 0.1f;
    bool die = false;
    float health = 100;
    float food = 100;
    float water = 100;

    void Update() override;
    void Reset();
    void setHealth(float amount) { health += amount; }
    void setFood(float amount) { food += amount; }
    void setWater(float amount) { water += amount; }
};

}  // namespace hd
