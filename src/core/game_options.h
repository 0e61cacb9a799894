#pragma once
// What the program gives the game at start-up.
#include "core/game_services.h"
#include "core/online_manager.h"
#include "core/time_manager.h"
#include "core/vell_game_setting.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hd {

class PlayerInformationStatic;

struct GameOptions {
    VellGameSetting gameSetting;
    /// Level names; element 0 is the start scene.
    std::vector<std::string> Scenes = {"OpenWorld"};
    ClockSettings clock;
    /// The device's system language ("Russian", "English"...); empty: taken from the
    /// environment (LC_ALL, LC_MESSAGES, LANG).
    std::string systemLanguage;
    /// The online service; the offline stand-in when unset.
    std::function<OnlineManager&(GameObject&)> makeOnline;
    /// The game-services provider; device-only when unset.
    std::function<std::unique_ptr<GameServicesProvider>()> makeServices;
    /// Creates the catalogues (items, enemies, room objects) when the game manager starts.
    std::function<void(Engine&)> createCatalogues;
    /// Level to start in instead of the saved one (or the intro); empty: the saved game decides.
    std::string startLevel;
    /// Seconds of play between automatic saves; 0 turns them off.
    double autosaveSeconds = 120;
    /// Adds the record's companions (the inventory, the mail box's container) once it exists.
    std::function<void(PlayerInformationStatic&)> completePlayerRecord;
};

}  // namespace hd
