#pragma once
// A TV screen in the level: used, it offers a rewarded advert whose reward is a small gift
// drawn from its loot table, sent to the mail box. A spent TV offers no further advert.
#include "core/count.h"
#include "items/loot.h"
#include "items/usable.h"
#include "platform/core/object.h"
#include "ui/ads/ads.h"

#include <string>
#include <vector>

namespace hd {

class Registry;

class WatchTV : public Component, public IUsable {
public:
    /// Number of gift draws (a whole number in [min, max)).
    Count count{1, 3};
    /// The loot table the gift is drawn from ("Loot/Trader").
    std::string lootTable;
    float minDistance = 2.5f;
    /// The highlight: shown while the player is within reach.
    Ref<GameObject> outline;
    bool spent = false;

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    bool CombineWithOther() const override { return false; }
    void Use() override;
    void Show(bool value) override;

    /// `count` draws from the table, one unit each; a stacking kind drawn again adds to its
    /// entry. Each draw lowers its entry's `maxCountOnSpawn`.
    std::vector<FastItem> GetItems(Random& random);
    /// The advert's reward: the drawn items go to the mail box.
    void GetGift();

    std::vector<FastItemGenerate> itemConfig;
    static void Register(Registry& registry);

private:
    ReachRegistration reach_;
    RevardedVideo video_;
};

}  // namespace hd
