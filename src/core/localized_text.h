#pragma once
// Components that show localised text and follow language changes. The label widgets come
// with the interface; until then each keeps the text it would show.
#include "platform/core/object.h"

#include <functional>
#include <string>
#include <vector>

namespace hd {

/// Shows `Localize(LocalizationKey)`.
class LocalizedText : public Component {
public:
    std::string LocalizationKey;
    /// The label's text.
    std::string text;
    /// Called with the new text each time it changes (the label widget sets itself here).
    std::function<void(const std::string&)> onText;

    void Localize();
    void Start() override;
    void OnDestroy() override;

private:
    int listener_ = 0;
};

/// Option i of a drop-down shows `Localize(LocalizationKeys[i])`; the caption shows the
/// selected option.
class LocalizedDropdown : public Component {
public:
    std::vector<std::string> LocalizationKeys;
    std::vector<std::string> options;
    int value = 0;
    std::string caption;

    void Localize();
    void Start() override;
    void OnDestroy() override;

private:
    int listener_ = 0;
};

}  // namespace hd
