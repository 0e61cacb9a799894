#include "ui/ads/ads.h"

#include "core/core.h"
#include "core/player_information_static.h"
#include "core/time_manager.h"
#include "platform/core/log.h"

#include <algorithm>
#include <chrono>

namespace hd {
namespace {

std::unique_ptr<AdsProvider>& Provider() {
    static std::unique_ptr<AdsProvider> provider;
    return provider;
}

/// Runs `grant` once the player confirms `product`; the record must still exist by then.
void Purchase(const std::string& product, PlayerInformationStatic& record, std::function<void(PlayerInformationStatic&)> grant) {
    AdsProvider* provider = Ads::provider();
    if (!provider) return;
    Ref<PlayerInformationStatic> ref = &record;
    provider->ConfirmPurchase(product, [ref, grant = std::move(grant), product](bool confirmed) {
        if (!confirmed || !ref) return;
        grant(*ref.get());
        log::Info("Simulated purchase of {} granted", product);
    });
}

}  // namespace

void RevardedVideo::Show(std::function<void()> gifts) {
    AdsProvider* provider = Ads::provider();
    if (!provider || showing()) return;  // one advert at a time
    *onGifts_ = std::move(gifts);
    std::weak_ptr<std::function<void()>> pending = onGifts_;
    provider->ShowAdvert(true, [pending](bool finished) {
        auto gifts = pending.lock();
        if (!gifts) return;
        // Taken out first: the reward is paid at most once, and never after a failed show.
        auto pay = std::move(*gifts);
        *gifts = nullptr;
        if (finished && pay) pay();
    });
}

void Ads::SetProvider(std::unique_ptr<AdsProvider> provider) { Provider() = std::move(provider); }
AdsProvider* Ads::provider() { return Provider().get(); }

void Ads::OnPlayerDeath() {
    ++countDead;
    if (countDead < 2 || !provider()) return;
    provider()->ShowAdvert(false, [](bool finished) {
        // A failed show leaves the count, so the next death tries again.
        if (finished) countDead = 0;
    });
}

void Ads::BuyCoins(PlayerInformationStatic& record) {
    Purchase("Shop.Coins", record, [](PlayerInformationStatic& r) { r.coins = r.coins + kCoinsPack; });
}

void Ads::BuyDefibrillator(PlayerInformationStatic& record) {
    Purchase("Shop.Defibrillator", record, [](PlayerInformationStatic& r) { ++r.defibrillator; });
}

void Ads::BuyBostXP(PlayerInformationStatic& record) {
    Purchase("Shop.BoostXP", record, [](PlayerInformationStatic& r) {
        const DateTime from = std::max(r.GetBoostTime(), TimeManager::DataNet);
        r.SetBoostTime(from + std::chrono::hours(24));
    });
}

}  // namespace hd
