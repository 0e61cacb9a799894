#pragma once
// A set of clips of which one is chosen at random each time it plays.
#include "platform/audio/audio.h"

#include <vector>

namespace hd {

class Random;

struct AudioMix {
    std::vector<ClipRef> shotAudio;

    int Length() const { return int(shotAudio.size()); }
    /// A clip chosen uniformly at random, or null when the mix is empty.
    ClipRef GetClip(Random& random) const;
    /// A new mix over the same clips.
    AudioMix Clone() const { return *this; }
};

}  // namespace hd
