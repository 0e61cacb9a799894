/*
 * Keeps the state behind the health bars, the message box and the use progress. Holders are
 * referred to by HealthRef and read when asked, so a bar whose holder is gone shows zero. Gathered
 * damage, messages and progress move on only through the Update calls, which must be given the
 * frame time.
 */
#include "combat/health_bars.h"

#include <algorithm>
#include <cmath>

namespace hd {
namespace {
OtherHealthBar* g_bars = nullptr;
}

OtherHealthBar* CurrentHealthBars() { return g_bars; }
void SetCurrentHealthBars(OtherHealthBar* bars) { g_bars = bars; }

// Gathered damage and its timer are reset too, so a number earned by the previous holder does not
// show on the new one.
void HealthBar::SetHealthBar(std::string name, HealthRef holder, float holderHeight, Color fill) {
    init = true;
    Name = std::move(name);
    height = holderHeight;
    hp = holder;
    color = fill;
    active = true;
    damage = 0;
    timer = kDamageSeconds;
}

// The fraction is cut off, not rounded: 20.9 reads as 20 and 0.5 as 0.
int HealthBar::HealthValue() const {
    const IHealth* h = hp.get();
    return h ? int(std::trunc(h->health)) : 0;
}

float HealthBar::Fill() const {
    const IHealth* h = hp.get();
    return h && h->maxHealth > 0 ? std::clamp(h->health / h->maxHealth, 0.0f, 1.0f) : 0;
}

void HealthBar::SetHealth(float value) {
    if (IHealth* h = hp.get()) h->health = value;
}

// The timer is left alone, so hits of 5 at 0 s and 7 at 1.5 s read "-12" and vanish together at 2
// s.
void HealthBar::ShowDamage(int amount) { damage += amount; }

void HealthBar::Update(float dt) {
    if (damage <= 0) return;
    timer -= dt;
    if (timer <= 0) {
        damage = 0;
        timer = kDamageSeconds;
    }
}

std::string HealthBar::DamageText() const { return damage > 0 ? std::string("-").append(std::to_string(damage)) : ""; }

HealthBar& OtherHealthBar::UpdateBar(std::string name, HealthRef holder, float height, Color color) {
    enemyBar.SetHealthBar(std::move(name), holder, height, color);
    return enemyBar;
}

std::shared_ptr<HealthBar> OtherHealthBar::AddBar(std::string name, HealthRef holder, float height, Color color) {
    auto bar = std::make_shared<HealthBar>();
    bar->SetHealthBar(std::move(name), holder, height, color);
    hPBars.push_back(bar);
    return bar;
}

void OtherHealthBar::ShowBar(HealthBar& bar) { bar.active = true; }

void OtherHealthBar::CloseBar(HealthBar& bar, const IHealth* holder) {
    // A target that dies after another took the shared bar must not hide the new one's.
    if (&bar == &enemyBar && holder && enemyBar.hp.get() != holder) return;
    bar.active = false;
}

// Drops only the list's share of the bar; a caller that still holds the pointer keeps a usable
// object.
void OtherHealthBar::RemoveBar(const std::shared_ptr<HealthBar>& bar) {
    if (!bar) return;
    std::erase(hPBars, bar);
}

// The comparison uses the truncated number, so 20.9 already counts as 20 and turns the fill red.
// The colour is written only on crossing the limit, with showRed remembering the side.
void OwnHealthBar::UpdateHealth(float healthValue, int abilityPoints) {
    health = int(std::trunc(healthValue));
    if (health <= kRedAt && !showRed) {
        showRed = true;
        fill = kBarRed;
    } else if (health > kRedAt && showRed) {
        showRed = false;
        fill = kBarGreen;
    }
    abilityShow = abilityPoints > 0;
}

void HPBar::Update(float healthValue, float foodValue, float waterValue, int abilityPoints) {
    UpdateHealth(healthValue, abilityPoints);
    foodShow = int(std::trunc(foodValue)) <= kRedAt;
    waterShow = int(std::trunc(waterValue)) <= kRedAt;
}

void HPBarPC::Update(float healthValue, float foodValue, float waterValue, int abilityPoints) {
    UpdateHealth(healthValue, abilityPoints);
    food = int(std::trunc(foodValue));
    water = int(std::trunc(waterValue));
}

void MessageBox::Show(std::string message, std::string picture) {
    text = std::move(message);
    sprite = std::move(picture);
    left = kSeconds;
}
void MessageBox::Update(float dt) {
    if (left > 0) left = std::max(0.0f, left - dt);
}

void UsingHUD::SetUsing(Vec3 at, float seconds) {
    anchor = at;
    timeWait = seconds;
    timeUpdateUsing = 0;
    shown = true;
}
void UsingHUD::StopUsing() {
    shown = false;
    timeUpdateUsing = 0;
}
// The elapsed time may run past timeWait; Fill caps the result at 1, and ending the use is left to
// the caller through StopUsing.
void UsingHUD::Update(float dt) {
    if (shown) timeUpdateUsing += dt;
}

}  // namespace hd
