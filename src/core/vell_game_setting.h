#pragma once
// Build settings: the game version (peers only meet equal versions), the platform the build
// is for, and whether adverts run in test mode.
#include <string>

namespace hd {

enum class Plarform { Mobile = 0, PC = 1 };

struct VellGameSetting {
    std::string Version = "1.5";
    bool isTestundADS = true;
    Plarform plarform = Plarform::PC;
    /// Layers that enemy attack rays test: not dead bodies and room volumes (2), nor the
    /// enemies' own hit boxes (9), which would stop the ray at the enemy that casts it.
    unsigned enemyMaskAttack = ~((1u << 2) | (1u << 9));
};

}  // namespace hd
