#pragma once
// `OnlineBox`: a usable object that opens the lobby. It is offered only outside a room, to a
// local player within 3 units.
#include "items/usable.h"
#include "platform/core/engine.h"

namespace hd {

class OnlineBox : public Component, public IUsable {
public:
    static constexpr float kReach = 3;
    bool _CombineWithOther = false;

    void Update() override;
    void OnDestroy() override;
    bool CombineWithOther() const override { return _CombineWithOther; }
    void Use() override;
    void Show(bool value) override;

private:
    ReachRegistration reach_;
    bool shown_ = false;
};

}  // namespace hd
