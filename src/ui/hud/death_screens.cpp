/*
 * Holds the rules of the two death panels as flags and texts for a view to read. A revival, by
 * item or advert, hides the first panel and calls CloseDead on the host; giving up calls
 * ShowDeadMenu instead.
 */
#include "ui/hud/death_screens.h"

#include "core/core.h"
#include "core/localization.h"
#include "core/player_information_static.h"
#include "core/sound_manager.h"
#include "core/time_manager.h"
#include "persistence/date_text.h"
#include "platform/prefs/prefs.h"
#include "player/player.h"

#include <fmt/format.h>

#include <cmath>

namespace hd {

std::string DefibrillatorMenu::UseText() const {
    const int count = Core::pis ? Core::pis->defibrillator : 0;
    return LocalizationManager::Localize("Inventory.DefebrillatorUse") + " ( " + std::to_string(count) + " )";
}

bool DefibrillatorMenu::Use(DeathScreensHost& host) {
    PlayerInformationStatic* pis = Core::pis.get();
    // A refusal leaves shown set, so the other choices remain open.
    if (!pis || pis->defibrillator <= 0) {
        if (Core::sound) Core::sound->AudioAlarm();
        return false;
    }
    if (Core::sound) Core::sound->AudioTap();
    pis->defibrillator -= 1;
    shown = false;
    host.CloseDead();
    return true;
}

void DefibrillatorMenu::UseADS(DeathScreensHost& host) {
    Prefs().SetString("TimeADS", FormatDateTime(TimeManager::DataNet + std::chrono::hours(2)));
    shown = false;
    host.CloseDead();
    showAds = false;
}

void DefibrillatorMenu::Die(DeathScreensHost& host) {
    if (Core::sound) Core::sound->AudioTap();
    shown = false;
    host.ShowDeadMenu();
    // Offers the advert again in the next life, as the flag is shared and UseADS clears it.
    showAds = true;
}

std::string DeadMenu::FormatTime(float seconds) {
    const double t = std::max(0.0, double(seconds));
    // Fractions are cut and hours do not wrap: 3725.9 gives 01:02:05 and 90000 gives 25:00:00.
    // Negative times count as zero.
    return fmt::format("{:02}:{:02}:{:02}", int(std::trunc(t / 3600)), int(std::trunc(t / 60)) % 60,
                       int(std::trunc(std::fmod(t, 60.0))));
}

void DeadMenu::Show(Player* player) {
    shown = true;
    ++countDead;
    PlayerInformationStatic* pis = Core::pis.get();
    // The counters are copied before Reset below, so the menu keeps showing the life that ended.
    if (pis) {
        CountKills = pis->countKills;
        CountItems = pis->countItems;
        CountScore = pis->countScore;
        TimeAlive = FormatTime(pis->timeAlive);
    }
    if (player) player->DropAllInventory();
    if (pis) pis->Reset();
}

}  // namespace hd
