#pragma once
// `WaitOtherPlayer`: the revival point on a downed team-mate's copy. Within reach of the local
// player it is highlighted and usable; using it is a 10-second timed use that wakes the
// team-mate up. A HUD marker shows where help is needed, kept inside the screen.
#include "items/usable.h"
#include "platform/core/engine.h"

namespace hd {

class WaitOtherPlayer : public Component, public IUsable {
public:
    static constexpr float kReach = 5;
    static constexpr float kReviveSeconds = 10;
    /// Height of the marker above the downed player.
    static constexpr float kMarkerHeight = 2;

    bool _CombineWithOther = false;
    /// The HUD's marker (0: none).
    int needHealth = 0;
    /// Margin in pixels the marker keeps from each screen edge.
    float border = 150;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    bool CombineWithOther() const override { return _CombineWithOther; }
    void Use() override;
    void Show(bool value) override;
    void WakeUpPlayer();

private:
    ReachRegistration reach_;
    bool shown_ = false;
};

/// Where the marker goes for a point's screen position (`screen.z` < 0: behind the camera):
/// at least `border` pixels from each edge of a `size` screen.
Vec2 HelpMarkerPoint(Vec3 screen, Vec2 size, float border);

}  // namespace hd
