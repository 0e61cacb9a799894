#pragma once
// The local advert provider: a panel reading "Simulated advert" that runs five seconds of real
// time with a close button, and a confirmation reading "Simulated purchase: nothing is charged".
#include "ui/ads/ads.h"

namespace hd {

class Engine;

class LocalAdsProvider final : public AdsProvider {
public:
    static constexpr float kAdvertSeconds = 5;
    explicit LocalAdsProvider(Engine& engine) : engine_(engine) {}
    void ShowAdvert(bool rewarded, std::function<void(bool finished)> done) override;
    void ConfirmPurchase(const std::string& product, std::function<void(bool confirmed)> done) override;

private:
    Engine& engine_;
};

}  // namespace hd
