/*
 * Lets the player give actions new keys. Opening the page loads the defaults and copies the input
 * system's current bindings into a working KeyRebinding; clicking a row marks its action as
 * awaited, and the per-frame check takes the next key pressed. A change goes to the working copy
 * first, then to the input system and the file, and finally back to the rows.
 */
#include "ui/hud/key_page.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/ui/widgets.h"

namespace hd {

KeyPage::KeyPage(Engine& engine, ui::Widget& page) : engine_(engine), page_(page) {
    // One row per action and the restore button, sharing the page's height.
    const int rows = int(KeyRebinding::Actions().size()) + 1;
    int i = 0;
    for (const std::string& action : KeyRebinding::Actions()) {
        ui::Widget& row = page.Add<ui::Widget>(action);
        row.Row(i++, rows, 0, 4);
        ui::Label& name = row.Add<ui::Label>("name", "Keys." + action);
        name.style.shrink = true;
        name.Stretch(Vec2(0), Vec2(0.4f, 1));
        ui::Button& key = row.Add<ui::Button>("key");
        key.Stretch(Vec2(0.42f, 0), Vec2(0.72f, 1), Vec2(0, 2), Vec2(0, -2));
        // Clicking another row while one is waiting simply moves the wait to that row.
        key.onClick = [this, action] {
            capturing_ = action;
            armed_ = false;
            Show();
        };
        ui::Label& conflict = row.Add<ui::Label>("conflict", "Keys.Conflict");
        conflict.style.shrink = true;
        conflict.style.color = Color{0.95f, 0.3f, 0.25f, 1};
        conflict.Stretch(Vec2(0.74f, 0), Vec2(1, 1));
        rows_.push_back({action, &key, &conflict});
    }
    ui::Button& defaults = page.Add<ui::Button>("defaults", "Keys.Defaults");
    // After the loop i equals the number of actions, which is the last of the rows.
    defaults.Row(i, rows, 0, 4);
    defaults.anchorMin.x = 0.3f;
    defaults.anchorMax.x = 0.7f;
    defaults.onClick = [this] {
        if (!rebinding_) return;
        rebinding_->RestoreDefaults();
        Apply();
    };
}

// Without the defaults file or an input system there is nothing to edit: rebinding_ stays null and
// Show disables the key buttons.
void KeyPage::Open() {
    capturing_.clear();
    auto defaultsFile = DefaultBindingsFile();
    auto defaults = defaultsFile ? LoadBindingsFile(*defaultsFile) : Result<InputBindings>(Error{defaultsFile.error()});
    const Input* input = engine_.FindSystem<Input>();
    if (!defaults || !input) {
        rebinding_.reset();
        if (!defaults) log::Error("Key page: {}", defaults.error());
    } else {
        rebinding_ = std::make_unique<KeyRebinding>(std::move(*defaults), input->bindings());
    }
    Show();
}

void KeyPage::Show() {
    for (Row& row : rows_) {
        row.key->interactable = rebinding_ != nullptr;
        if (row.action == capturing_) {
            row.key->label().key = "Keys.Press";
        } else {
            row.key->label().key.clear();
            row.key->label().literal = rebinding_ ? std::string(KeyName(rebinding_->KeyOf(row.action))) : "";
        }
        row.conflict->visible = rebinding_ && !rebinding_->Conflicts(row.action).empty();
    }
}

// Needs rebinding_ to be set, which both callers check. A failed save is only logged, so the new
// keys still work for this session; an empty userFile skips saving.
void KeyPage::Apply() {
    if (Input* input = engine_.FindSystem<Input>()) input->SetBindings(rebinding_->bindings());
    if (!KeyRebinding::userFile.empty())
        if (auto saved = rebinding_->Save(KeyRebinding::userFile); !saved) log::Error("{}", saved.error());
    Show();
}

void KeyPage::Refresh() {
    // Leaving the page drops the wait, so a key pressed elsewhere isn't captured.
    if (!page_.Shown()) capturing_.clear();
    if (capturing_.empty() || !rebinding_) return;
    // The press that started waiting is not the new key.
    if (!armed_) {
        // Skips one call, so the press that activated the row has passed before keys are read.
        armed_ = true;
        return;
    }
    const Input* input = engine_.FindSystem<Input>();
    if (!input) return;
    // Relies on the enum listing the pad keys from PadA on, after the others. If two keys go down
    // in the same frame, the lower number wins.
    for (int k = int(Key::None) + 1; k < int(Key::PadA); ++k) {
        const Key key = Key(k);
        // Escape can't be assigned; pressing it leaves the row waiting.
        if (!input->GetKeyDown(key) || key == Key::Escape) continue;
        rebinding_->Rebind(capturing_, key);
        capturing_.clear();
        Apply();
        return;
    }
}

}  // namespace hd
