#pragma once
// The key page of the settings: one row per rebindable button with its key; activating a row
// waits for the next key or mouse button, which is applied at once and saved to the profile.
// Rows whose key another button also reads are marked; "Defaults" restores every key.
#include "ui/hud/key_rebinding.h"

#include <memory>
#include <string>
#include <vector>

namespace hd {

class Engine;
namespace ui {
class Widget;
class Button;
class Label;
}  // namespace ui

class KeyPage {
public:
    KeyPage(Engine& engine, ui::Widget& page);
    /// Re-reads the bindings the input system uses (the page is shown).
    void Open();
    /// Per frame while shown: takes the awaited key.
    void Refresh();
    bool waiting() const { return !capturing_.empty(); }

private:
    struct Row {
        std::string action;
        ui::Button* key;
        ui::Label* conflict;
    };
    void Apply();
    void Show();

    Engine& engine_;
    ui::Widget& page_;
    std::unique_ptr<KeyRebinding> rebinding_;
    std::vector<Row> rows_;
    std::string capturing_;
    bool armed_ = false;
};

}  // namespace hd
