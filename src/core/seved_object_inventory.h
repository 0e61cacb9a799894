#pragma once
// A container whose contents survive in the saved game. The inventory behaviour (adding,
// stacking, weight) comes with the inventories; this is the saved side.
#include "core/fast_item.h"
#include "core/time_manager.h"
#include "platform/core/object.h"

#include <string>
#include <vector>

namespace hd {

class SevedObjectInventory : public Component {
public:
    /// Every such container alive in the current level, plus the mail box.
    static inline std::vector<SevedObjectInventory*> sevedObjects;

    std::string idObject;
    /// The contents are renewed once a day.
    bool updateTime = false;
    /// When the contents are next renewed.
    DateTime timeLast = MinDateTime();
    /// The owner calls WaitStart itself (the mail box).
    bool waitStart = false;
    std::vector<FastItem> items;
    /// Set when the stored contents stand; cleared when the container must generate fresh ones.
    bool initGenerate = false;

    /// Restores the stored contents and decides whether they are renewed.
    void WaitStart();
    /// Every live container's contents into the saved state.
    static void SaveObjects();
    /// "<buildIndex>_<random 0..999>".
    void SetIDObject(int buildIndex);

    void Start() override;
    void OnDestroy() override;
};

}  // namespace hd
