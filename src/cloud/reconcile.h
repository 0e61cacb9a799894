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

/// What the device knows of the last copy both sides agreed on.
struct SyncFacts {
    bool cloudMoved = true;      ///< the services' revision is not the one last synced
    bool deviceChanged = true;   ///< the device text is not the one last synced
};

struct Reconciled {
    Choice choice;
    /// Both copies changed since they last agreed: the date rule decided, and the services
    /// keep the copy that lost.
    bool diverged;
};

/// A side that did not move since the last sync simply follows the other (a fast-forward);
/// only when both moved does the date rule decide.
Reconciled Reconcile(const CopyFacts& device, const CopyFacts& cloud, SyncFacts sync);

}  // namespace hd::cloud
