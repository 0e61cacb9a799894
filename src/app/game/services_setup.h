#pragma once
// The game services of the game program: which server (flag or stored setting), the provider,
// and printing a linking code.
#include "app/game/options.h"
#include "core/game_services.h"

#include <functional>
#include <memory>

namespace hd::app {

/// The services' address for this run: the flag (which is stored as the setting
/// "ServicesServer"), else the stored setting. Empty when off. Needs the profile's Prefs().
std::string ServicesAddress(const GameOptions& options);

/// The provider maker for the game manager: the server's provider when an address is set,
/// else none (device only).
std::function<std::unique_ptr<GameServicesProvider>()> MakeServices(const GameOptions& options);

/// `--link-device`: signs in and prints a code that links another device. Exit code.
int PrintLinkCode(const GameOptions& options);

}  // namespace hd::app
