#pragma once
// Key rebinding for the settings screen: the buttons a player may rebind, the key each reads,
// the other buttons sharing a key (shown as conflicts), restoring the defaults, and saving the
// player's changes to the profile's bindings file atomically (a crash mid-write leaves the
// previous file).
#include "platform/core/result.h"
#include "platform/input/bindings.h"

#include <filesystem>
#include <string>
#include <vector>

namespace hd {

class KeyRebinding {
public:
    /// The profile's bindings file the game saves to (set by the program at start-up).
    static inline std::filesystem::path userFile;

    KeyRebinding(InputBindings defaults, InputBindings current);

    /// The buttons a player may rebind, in the order the screen lists them.
    static const std::vector<std::string>& Actions();
    /// The keyboard or mouse key `action` reads first, or Key::None.
    Key KeyOf(const std::string& action) const;
    /// `key` becomes the keyboard/mouse key of `action` (its pad buttons stay).
    void Rebind(const std::string& action, Key key);
    /// The other rebindable buttons that read the same key as `action`.
    std::vector<std::string> Conflicts(const std::string& action) const;
    void RestoreDefaults() { current_ = defaults_; }
    const InputBindings& bindings() const { return current_; }

    /// Writes the buttons that differ from the defaults to `file` (temp file, then rename).
    Result<void> Save(const std::filesystem::path& file) const;

private:
    InputBindings defaults_;
    InputBindings current_;
};

/// A pad button or trigger: kept when the keyboard key of an action changes.
bool IsPadKey(Key key);

}  // namespace hd
