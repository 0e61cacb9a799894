/*
 * Turns ability levels into percentages and applies them to game numbers. A level indexes the
 * ability's table, and the GetValue formulas read the resulting percentage on each call, so a
 * changed level takes effect at once. Maximum health is instead pushed to a target when the level
 * is raised or re-applied. The rest of the game reaches the active set through one global pointer.
 */
#include "progression/abilities.h"

#include <algorithm>
#include <cmath>

namespace hd {
namespace {
// Every formula is float arithmetic truncated toward zero.
int Trunc(float v) { return int(std::trunc(v)); }
float Percent(const CustomAbility& a) { return float(a.GetProcent()); }
Abilities* current = nullptr;
}  // namespace

// Out of line: built inline from a braced list in every constructor, the table trips a false
// dangling-pointer warning of the optimiser.
std::vector<int> CustomAbility::DefaultTable() { return {0, 25, 50, 75, 100, 125}; }

int CustomAbility::GetProcent() const {
    return curent >= 0 && curent < int(value.size()) ? value[size_t(curent)] : 0;
}

// Clamping the index repeats the last entry at the top: with the default table, level 1 gives 50
// and level 5 still gives 125.
int CustomAbility::GetNextProcent() const {
    if (value.empty()) return 0;
    return value[size_t(std::clamp(curent + 1, 0, int(value.size()) - 1))];
}

void HealthUpAbility::AddAbility() {
    if (AtLastLevel()) return;
    ++curent;
    if (target) target->ApplyMaxHealth(100.0f + float(GetProcent()), true);
}

// Restores the maximum after a load without asking for a full heal, unlike AddAbility.
void HealthUpAbility::Update() {
    if (target) target->ApplyMaxHealth(100.0f + float(GetProcent()), false);
}

float ArmorBrokerUpAbility::GetValue(float v) const { return v - v / 100.0f * Percent(*this); }
// At level 1 (25 percent) a speed of 200 becomes 2 * 25 + 200 = 250.
int SpeedUpAbility::GetValue(float speed) const { return Trunc(speed / 100.0f * Percent(*this) + speed); }
int RollingUpAbility::GetValue(float rolling) const { return Trunc(rolling / 100.0f * Percent(*this) + rolling); }
// Truncation favours the player here: a cost of 50 at 25 percent is 37.5 and becomes 37.
int EnduranceUpAbility::GetValue(float r) const { return Trunc(r - r / 100.0f * Percent(*this)); }
int ProbilityDropUpAbility::GetValue(float w) const { return Trunc(w - w / 100.0f * Percent(*this)); }
bool ThriftAbility::GetValue(Random& random) const { return random.Range(0, 100) < GetProcent(); }
int MaxWeightUpAbility::GetValue(float weight) const { return Trunc(weight / 100.0f * Percent(*this) + weight); }
int StatusWeaponDawnAbility::GetValue(float m) const { return Trunc(m - m / 100.0f * Percent(*this)); }
int DamageUpAbility::GetValue(float damage) const { return Trunc(damage / 100.0f * Percent(*this) + damage); }

std::vector<CustomAbility*> Abilities::GetAbilities() {
    return {&healthUpAbility,   &armorUpAbility,         &armorBrokerUpAbility, &speedUpAbility,
            &rollingUpAbility,  &enduranceUpAbility,     &probilityDropUpAbility, &thriftAbility,
            &weightUpAbility,   &weaponDawnAbility,      &damageRandeUpAbility, &damageMeleeeUpAbility};
}

// Must list the levels in the same order as GetAbilities, because SetAbilities matches them by
// position.
std::vector<int> Abilities::Levels() const {
    return {healthUpAbility.curent,   armorUpAbility.curent,         armorBrokerUpAbility.curent,
            speedUpAbility.curent,    rollingUpAbility.curent,       enduranceUpAbility.curent,
            probilityDropUpAbility.curent, thriftAbility.curent,     weightUpAbility.curent,
            weaponDawnAbility.curent, damageRandeUpAbility.curent,   damageMeleeeUpAbility.curent};
}

// Abilities beyond the end of a shorter list keep their present level and are not re-applied.
void Abilities::SetAbilities(const std::vector<int>& levels) {
    auto all = GetAbilities();
    for (size_t i = 0; i < levels.size() && i < all.size(); ++i) {
        // A saved level outside the table would index past it: keep it within the table.
        all[i]->curent = std::clamp(levels[i], 0, std::max(0, all[i]->GetLengtn() - 1));
        all[i]->Update();
    }
}

Abilities& PlayerAbilities() {
    static Abilities neutral;
    return current ? *current : neutral;
}

// The pointer is not owned: the object must outlive its use here, or be replaced first. Null
// brings back the neutral set.
void SetPlayerAbilities(Abilities* abilities) { current = abilities; }

}  // namespace hd
