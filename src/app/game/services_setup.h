#pragma once
// The game services of the game program: which server (flag or stored setting), the provider,
// and the commands that only talk to the services (linking code, kept copies).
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

/// True when the run only talks to the services and quits (`--link-device`, `--kept-copies`,
/// `--restore-copy`).
bool WantsServicesCommand(const GameOptions& options);
/// Signs in and runs that command: prints a code that links another device, lists the cloud
/// copies kept after losing to another copy, or makes one of them current again. Exit code.
int RunServicesCommand(const GameOptions& options);

}  // namespace hd::app
