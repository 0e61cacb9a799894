/*
 * Edits a copy of the input bindings and keeps the defaults beside it for restoring and comparing.
 * Nothing reaches the input system from here: the caller fetches the result and applies it. Saving
 * stores only what differs from the defaults, so untouched buttons follow the defaults if those
 * change.
 */
#include "ui/hud/key_rebinding.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>

namespace hd {

// Holds as long as the enum keeps the pad keys together between these two.
bool IsPadKey(Key key) { return key >= Key::PadA && key <= Key::PadRightTrigger; }

KeyRebinding::KeyRebinding(InputBindings defaults, InputBindings current)
    : defaults_(std::move(defaults)), current_(std::move(current)) {}

const std::vector<std::string>& KeyRebinding::Actions() {
    static const std::vector<std::string> actions = {"Attack", "Rolling", "Use",          "Inventory",
                                                     "Cancel", "Map",     "SwitchWeapon", "QuickSlot"};
    return actions;
}

Key KeyRebinding::KeyOf(const std::string& action) const {
    const ButtonBinding* button = current_.FindButton(action);
    if (!button) return Key::None;
    for (Key k : button->keys)
        if (!IsPadKey(k)) return k;
    return Key::None;
}

// Pad keys and None are ignored, and an action without a binding yet gets a new one.
void KeyRebinding::Rebind(const std::string& action, Key key) {
    if (IsPadKey(key) || key == Key::None) return;
    auto it = std::find_if(current_.buttons.begin(), current_.buttons.end(),
                           [&](const ButtonBinding& b) { return b.name == action; });
    if (it == current_.buttons.end()) {
        current_.buttons.push_back({action, {key}});
        return;
    }
    // The new key replaces all keyboard and mouse keys of the action: {E, Q, PadA} rebound to F
    // becomes {F, PadA}.
    std::vector<Key> keys = {key};
    for (Key k : it->keys)
        if (IsPadKey(k)) keys.push_back(k);
    it->keys = std::move(keys);
}

std::vector<std::string> KeyRebinding::Conflicts(const std::string& action) const {
    std::vector<std::string> out;
    const Key key = KeyOf(action);
    // Two actions without a key would otherwise count as sharing None.
    if (key == Key::None) return out;
    for (const std::string& other : Actions())
        if (other != action && KeyOf(other) == key) out.push_back(other);
    return out;
}

Result<void> KeyRebinding::Save(const std::filesystem::path& file) const {
    InputBindings changed;
    for (const ButtonBinding& button : current_.buttons) {
        const ButtonBinding* original = defaults_.FindButton(button.name);
        // A button the defaults don't know is written too.
        if (!original || original->keys != button.keys) changed.buttons.push_back(button);
    }
    std::error_code ec;
    // An error here isn't checked at once; a missing directory shows up when the temp file can't
    // be written.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::filesystem::path temp = file;
    temp += ".tmp";
    {
        // The inner block closes the stream before the rename, which some platforms refuse for an
        // open file.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << changed.ToJson().dump(2) << '\n';
        out.flush();
        if (!out) return Error{fmt::format("cannot write the bindings file {}", temp.string())};
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) return Error{fmt::format("cannot replace the bindings file {}: {}", file.string(), ec.message())};
    return Ok();
}

}  // namespace hd
