#pragma once
// Build settings: the game version (peers only meet equal versions), the platform the build
// is for, and whether adverts run in test mode.
#include <string>

namespace hd {

enum class Plarform { Mobile = 0, PC = 1 };

struct VellGameSetting {
    std::string Version = HD_VERSION;  // one value from the build, the room server's too
    bool isTestundADS = true;
    Plarform plarform = Plarform::PC;
    /// Layers that enemy attack rays test.
    unsigned enemyMaskAttack = ~0u;
};

}  // namespace hd
