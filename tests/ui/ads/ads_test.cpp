/*
 * Tests when adverts and purchases pay out through `Ads` and `RevardedVideo`. The `AdsTest` cases
 * install `FakeProvider`, which stores the completion callbacks so that a test chooses when, how
 * and how often a request is answered. The `LocalAds` test installs the real local provider and
 * drives its panel with engine frames. The provider is shared static state, so each test installs
 * its own and clears it at the end.
 */
#include "core/player_information_static.h"
#include "platform/input/input.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"
#include "ui/ads/ads.h"
#include "ui/ads/local_ads.h"

#include <gtest/gtest.h>

namespace hd {
namespace {

/// Holds each request until the test answers it.
class FakeProvider final : public AdsProvider {
public:
    std::vector<std::function<void(bool)>> adverts, purchases;
    std::vector<bool> rewarded;
    void ShowAdvert(bool r, std::function<void(bool)> done) override {
        rewarded.push_back(r);
        adverts.push_back(std::move(done));
    }
    void ConfirmPurchase(const std::string&, std::function<void(bool)> done) override { purchases.push_back(std::move(done)); }
};

struct AdsTest : ::testing::Test {
    FakeProvider* fake = nullptr;
    void SetUp() override {
        auto provider = std::make_unique<FakeProvider>();
        // Ownership moves to `Ads` on the next line; this plain pointer keeps the stored callbacks
        // within the tests' reach.
        fake = provider.get();
        Ads::SetProvider(std::move(provider));
        // The count of deaths is static, so a death left over from another test would shift the
        // every-second-death rhythm.
        Ads::countDead = 0;
    }
    void TearDown() override { Ads::SetProvider(nullptr); }
};

TEST_F(AdsTest, ARewardedAdvertPaysOnceAndOnlyWhenFinished) {
    struct Case {
        const char* name;
        std::vector<bool> answers;
        int paid;
    };
    const Case cases[] = {
        {"finished", {true}, 1},
        {"closed early", {false}, 0},
        {"a late finished after a failed show", {false, true}, 0},
        {"finished twice", {true, true}, 1},
    };
    for (const Case& c : cases) {
        fake->adverts.clear();
        RevardedVideo video;
        int paid = 0;
        video.Show([&] { ++paid; });
        video.Show([&] { ++paid; });  // a second tap while it runs starts nothing
        ASSERT_EQ(fake->adverts.size(), 1u) << c.name;
        // Every answer goes to the same stored callback, so the cases also cover a provider that
        // answers one request twice: the first answer settles it, and {false, true} pays 0.
        for (bool answer : c.answers) fake->adverts[0](answer);
        EXPECT_EQ(paid, c.paid) << c.name;
        EXPECT_FALSE(video.showing()) << c.name;
    }
    // An offer gone before the advert ends pays nothing and does not crash.
    fake->adverts.clear();
    int paid = 0;
    {
        RevardedVideo video;
        video.Show([&] { ++paid; });
    }
    // The video is already gone, but the provider still holds its callback.
    fake->adverts[0](true);
    EXPECT_EQ(paid, 0);
}

TEST_F(AdsTest, AnInterstitialFollowsEverySecondDeath) {
    Ads::OnPlayerDeath();
    EXPECT_TRUE(fake->adverts.empty());
    Ads::OnPlayerDeath();
    ASSERT_EQ(fake->adverts.size(), 1u);
    EXPECT_FALSE(fake->rewarded[0]);
    // The failure on death 2 makes death 3 ask again; the success there starts the count afresh,
    // so death 4 shows nothing.
    fake->adverts[0](false);  // failed: the next death tries again
    Ads::OnPlayerDeath();
    ASSERT_EQ(fake->adverts.size(), 2u);
    fake->adverts[1](true);
    Ads::OnPlayerDeath();
    EXPECT_EQ(fake->adverts.size(), 2u);
}

TEST_F(AdsTest, PurchasesGrantOnceConfirmed) {
    Engine engine;
    auto& record = engine.CreateObject("Record").AddComponent<PlayerInformationStatic>();
    record.coins = 10;
    Ads::BuyCoins(record);
    Ads::BuyDefibrillator(record);
    ASSERT_EQ(fake->purchases.size(), 2u);
    // Requests are stored in call order: 0 is the coins, refused here, and 1 is the defibrillator.
    fake->purchases[0](false);
    EXPECT_EQ(record.coins.Value(), 10);
    fake->purchases[1](true);
    EXPECT_EQ(record.defibrillator, 1);
    Ads::BuyCoins(record);
    fake->purchases[2](true);
    EXPECT_EQ(record.coins.Value(), 10 + Ads::kCoinsPack);
}

TEST(LocalAds, TheAdvertPanelSaysSimulatedAndPaysAfterFiveSeconds) {
    Engine engine;
    engine.AddSystem<Input>();
    ui::UiSystem& system = ui::UiSystem::Of(engine);
    Ads::SetProvider(std::make_unique<LocalAdsProvider>(engine));
    RevardedVideo video;
    int paid = 0;
    video.Show([&] { ++paid; });
    engine.Frame();
    const std::string dump = system.ui().DumpLayout();
    EXPECT_NE(dump.find("text=\"Ads.SimulatedAdvert\""), std::string::npos) << dump;
    // At 60 frames a second these 240 frames stop short of five seconds; the next 70 pass the 300
    // needed.
    for (int i = 0; i < 60 * 4; ++i) engine.Frame();
    EXPECT_EQ(paid, 0);
    for (int i = 0; i < 70; ++i) engine.Frame();
    EXPECT_EQ(paid, 1);
    // Closing the next one early pays nothing.
    video.Show([&] { ++paid; });
    engine.Frame();
    EXPECT_TRUE(system.ui().Cancel());
    for (int i = 0; i < 60 * 6; ++i) engine.Frame();
    EXPECT_EQ(paid, 1);
    // The purchase question names itself a simulation.
    Engine recordEngine;
    auto& record = recordEngine.CreateObject("Record").AddComponent<PlayerInformationStatic>();
    Ads::BuyDefibrillator(record);
    engine.Frame();
    EXPECT_NE(system.ui().DumpLayout().find("Ads.SimulatedPurchase"), std::string::npos);
    // The provider was built on `engine`, so it is taken out before that engine is destroyed.
    Ads::SetProvider(nullptr);
}

}  // namespace
}  // namespace hd
