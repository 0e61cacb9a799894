#pragma once
// Which saved game wins when the device and the services both hold one. Each copy dates
// itself (the `date` inside its enciphered text), so only the game can decide this.
#include <string>

namespace hd::cloud {

enum class CopyState { Missing, Unreadable, Readable };

struct CopyFacts {
    CopyState state = CopyState::Missing;
    std::string date;  ///< the readable copy's own date text
};

enum class Winner { Device, Cloud };

struct Choice {
    Winner winner;
    const char* log;  ///< the line the game logs for this choice
};

/// The later date wins; a tie keeps the device copy; an unreadable or missing copy loses to
/// a readable one; with neither readable the device copy stays (and nothing is replaced).
Choice ChooseCopy(const CopyFacts& device, const CopyFacts& cloud);

}  // namespace hd::cloud
