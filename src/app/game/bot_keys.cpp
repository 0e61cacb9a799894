/*
 * Queues key changes and injects them from the front, one per Update, so a tap's press and release
 * land in separate updates; the panel answer feeds the same queue.
 */
#include "app/game/bot_keys.h"

#include "core/core.h"
#include "platform/input/input.h"
#include "ui/hud/game_ui.h"
#include "ui/hud/hud_view.h"

namespace hd::app {

BotKeys& BotKeys::Of(Engine& engine) {
    if (BotKeys* keys = engine.FindComponent<BotKeys>()) return *keys;
    GameObject& o = engine.CreateObject("BotKeys");
    engine.DontDestroyOnLoad(o);
    return o.AddComponent<BotKeys>();
}

void BotKeys::Tap(Key key) {
    queue_.emplace_back(key, true);
    queue_.emplace_back(key, false);
}

void BotKeys::Hold(Key key, bool down) { queue_.emplace_back(key, down); }

void BotKeys::Update() {
    if (queue_.empty()) return;
    if (Input* input = engine().FindSystem<Input>()) input->InjectKey(queue_.front().first, queue_.front().second);
    queue_.pop_front();
}

void StartPanelAnswer::Update() {
    auto* hud = dynamic_cast<GameUI*>(Core::hud.get());
    BotKeys& keys = BotKeys::Of(engine());
    // Waiting for an idle queue keeps a panel that stays up from queuing its four changes again
    // each frame while the earlier ones are still being played.
    if (!hud || !hud->view() || !hud->view()->StartPanelShown() || !keys.idle()) return;
    keys.Tap(Key::DownArrow);  // focuses the panel's first control
    keys.Tap(Key::Return);
}

}  // namespace hd::app
