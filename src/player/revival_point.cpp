/*
 * Each frame this checks reach, switches the highlight to match and moves a HUD marker, while a
 * completed timed use wakes the Player on the same object. Start obtains the marker id; Update and
 * OnDestroy skip marker work while it is 0.
 */
#include "player/revival_point.h"

#include "core/core.h"
#include "platform/render/camera.h"
#include "player/level_exits.h"
#include "player/player.h"

namespace hd {

Vec2 HelpMarkerPoint(Vec3 screen, Vec2 size, float border) {
    Vec2 p(screen.x, screen.y);
    // Behind the camera the projection is mirrored: the team-mate is on the other side.
    if (screen.z < 0) p = size - p;
    // When the two margins meet or cross, the clamp bounds would be reversed, so the middle is
    // used. With border 150, an extent of 1920 allows 150 to 1770 and one of 280 gives 140.
    const auto clamp = [border](float v, float extent) {
        return extent <= 2 * border ? extent / 2 : glm::clamp(v, border, extent - border);
    };
    return {clamp(p.x, size.x), clamp(p.y, size.y)};
}

void WaitOtherPlayer::Start() {
    if (GameHud* hud = Core::hud.get()) needHealth = hud->AddHelpMarker();
}

void WaitOtherPlayer::Update() {
    // Runs before the early return, so the highlight works without a HUD, marker or camera.
    Show(reach_.Update(*this, transform().position(), kReach));
    GameHud* hud = Core::hud.get();
    const Camera* camera = Camera::main(engine());
    if (!hud || !needHealth || !camera) return;
    const Vec3 screen = camera->WorldToScreenPoint(transform().position() + Vec3(0, kMarkerHeight, 0));
    hud->PlaceHelpMarker(needHealth, HelpMarkerPoint(screen, Vec2(camera->pixelSize), border));
}

void WaitOtherPlayer::OnDestroy() {
    reach_.Leave(*this);
    Show(false);
    if (GameHud* hud = Core::hud.get(); hud && needHealth) hud->RemoveHelpMarker(needHealth);
    needHealth = 0;
}

void WaitOtherPlayer::Show(bool value) {
    if (value == shown_) return;
    shown_ = value;
    SetHighlight(gameObject(), value);
}

void WaitOtherPlayer::Use() {
    UsablePlayer* player = CurrentUsablePlayer();
    if (!player || player->IsBusy()) return;
    // The callback runs later, so it holds a Ref and does nothing if the point is gone by then.
    Ref<WaitOtherPlayer> self(this);
    player->StartUsing(kReviveSeconds, transform().position(), [self] {
        if (WaitOtherPlayer* point = self.get()) point->WakeUpPlayer();
    });
}

void WaitOtherPlayer::WakeUpPlayer() {
    if (Player* player = gameObject().GetComponent<Player>()) player->WakeUp();
}

}  // namespace hd
