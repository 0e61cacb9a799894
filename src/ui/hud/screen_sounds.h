#pragma once
// The sounds the screens answer taps with: the tap when an action went through, the alarm
// when it was refused.
#include "core/core.h"
#include "core/sound_manager.h"
#include "items/actions.h"

namespace hd {

inline void TapSound(bool ok) {
    if (SoundManager* sound = Core::sound.get()) ok ? sound->AudioTap() : sound->AudioAlarm();
}

inline void TapSound(ActionResult result) {
    if (result != ActionResult::Nothing) TapSound(result != ActionResult::Refused);
}

}  // namespace hd
