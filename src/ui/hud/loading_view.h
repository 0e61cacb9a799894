#pragma once
// Shows the loading overlay while a level is being made: a full-screen panel with the
// loading status that fades once the level's HUD is up.
#include "platform/core/object.h"

namespace hd {

class LoadingView : public Component {
public:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Draw();
    int overlay_ = 0;
};

}  // namespace hd
