#pragma once
// Named axes and buttons and the keys, pad controls and mouse axes behind them, as read
// from a bindings file. The game asks for "Attack" or "MoveHorizontal"; which device
// controls answer is data, so keys can be rebound without recompiling.
#include "platform/core/result.h"
#include "platform/input/keys.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hd {

/// One named axis: keys push it to +1 / -1, a pad axis and a mouse axis add their reading.
struct AxisBinding {
    std::string name;
    std::vector<Key> positive;
    std::vector<Key> negative;
    std::optional<PadAxis> pad;
    std::optional<MouseAxis> mouse;
    float sensitivity = 1;     ///< scale of the mouse reading (pixels or wheel steps)
    float deadZone = 0.2f;     ///< pad readings below this count as zero
    bool invert = false;
};

/// One named button: held while any of its keys (mouse and pad buttons included) is held.
struct ButtonBinding {
    std::string name;
    std::vector<Key> keys;
};

struct InputBindings {
    std::vector<AxisBinding> axes;
    std::vector<ButtonBinding> buttons;

    const AxisBinding* FindAxis(std::string_view name) const;
    const ButtonBinding* FindButton(std::string_view name) const;

    /// Reads `{"axes": {name: {...}}, "buttons": {name: [keys]}}`. `source` names the file in errors.
    static Result<InputBindings> FromJson(const nlohmann::ordered_json& json, std::string_view source);
    nlohmann::ordered_json ToJson() const;
    /// Entries of `overrides` replace the same-named entries here; new names are added.
    void Merge(const InputBindings& overrides);
};

/// The bindings shipped with the game: the resource "Input/bindings" (content/Input/bindings.json).
Result<std::filesystem::path> DefaultBindingsFile();
/// The user's copy inside a profile folder: <profile>/bindings.json.
std::filesystem::path UserBindingsFile(const std::filesystem::path& profileDir);

/// Reads one bindings file; errors name the file (and line for JSON syntax errors).
Result<InputBindings> LoadBindingsFile(const std::filesystem::path& file);

/// The defaults with the user's file merged over them when it exists. A user file that
/// cannot be read is reported in the log and left untouched; the defaults still apply.
Result<InputBindings> LoadBindings(const std::filesystem::path& defaultsFile, const std::filesystem::path& userFile);

}  // namespace hd
