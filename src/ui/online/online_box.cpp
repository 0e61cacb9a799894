/*
 * Every update decides whether the box is on offer and passes the answer to Show, which touches
 * the highlight only on a change; destruction withdraws both reach and highlight.
 */
#include "ui/online/online_box.h"

#include "core/core.h"
#include "player/level_exits.h"
#include "ui/online/lobby_screens.h"

namespace hd {

void OnlineBox::Update() {
    const OnlineService* online = Core::online.get();
    // No online service counts as outside a room.
    const bool offered = Core::player && !(online && online->inRoom());
    if (!offered) {
        reach_.Leave(*this);
        Show(false);
        return;
    }
    Show(reach_.Update(*this, transform().position(), kReach));
}

void OnlineBox::OnDestroy() {
    reach_.Leave(*this);
    Show(false);
}

void OnlineBox::Show(bool value) {
    if (value == shown_) return;
    shown_ = value;
    SetHighlight(gameObject(), value);
}

void OnlineBox::Use() { OnlineLobby::Open(engine()); }

}  // namespace hd
