#pragma once
// Adverts and purchases, simulated: the only provider shows a local panel. Nothing reaches a
// network, nothing tracks the player, no identifier is read and no payment is taken.
//
// A rewarded advert pays when it has run to its end, never when it is closed early, and each
// show pays at most once (a late "finished" after a failed show pays nothing). An interstitial
// follows every second death. Purchases grant their goods once the player confirms.
#include <functional>
#include <memory>
#include <string>

namespace hd {

class PlayerInformationStatic;

/// Where adverts and purchase confirmations come from.
class AdsProvider {
public:
    virtual ~AdsProvider() = default;
    /// Shows an advert; `done(true)` when it ran to its end, `done(false)` when closed early or
    /// when it cannot be shown.
    virtual void ShowAdvert(bool rewarded, std::function<void(bool finished)> done) = 0;
    /// Asks the player to confirm buying `product`; `done(true)` when confirmed.
    virtual void ConfirmPurchase(const std::string& product, std::function<void(bool confirmed)> done) = 0;
};

/// A rewarded advert offer (a TV in the world, the shop's advert coins, an advert revival).
class RevardedVideo {
public:
    /// Shows the advert; `gifts` runs once if it finishes.
    void Show(std::function<void()> gifts);
    bool showing() const { return onGifts_ && *onGifts_; }

private:
    // Shared with the advert's callback, which may outlive this offer.
    std::shared_ptr<std::function<void()>> onGifts_ = std::make_shared<std::function<void()>>();
};

class Ads {
public:
    /// The provider adverts use (the game installs the local one); null shows nothing.
    static void SetProvider(std::unique_ptr<AdsProvider> provider);
    static AdsProvider* provider();

    /// Deaths since the last interstitial; one is shown from the second on.
    static inline int countDead = 0;
    static void OnPlayerDeath();

    // The shop's goods. Each asks for confirmation and grants once confirmed.
    static constexpr int kCoinsPack = 500;
    static void BuyCoins(PlayerInformationStatic& record);
    static void BuyDefibrillator(PlayerInformationStatic& record);
    /// Double experience for a day from now (or from the end of a running boost).
    static void BuyBostXP(PlayerInformationStatic& record);
};

}  // namespace hd
