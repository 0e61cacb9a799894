#pragma once
// Game services (sign-in, achievements, leaderboard) behind a provider interface, and
// `BrimSocialPlatforms`, through which every save and load of the game goes.
#include "platform/core/object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace hd {

class GameServicesProvider {
public:
    virtual ~GameServicesProvider() = default;
    /// Asks the services to sign the local player in; `done(success)` is called on the
    /// main thread, possibly in a later frame.
    virtual void Authenticate(std::function<void(bool)> done) = 0;
    virtual bool IsAuthenticated() const = 0;
    virtual void ReportAchievement(const std::string& id, double percent) = 0;
    virtual void IncrementAchievement(const std::string& id, int steps) = 0;
    virtual void ReportScore(int64_t score, const std::string& leaderboard) = 0;
    virtual void ShowAchievementsUI() = 0;
    virtual void ShowLeaderboardUI() = 0;
};

/// No services on this device: sign-in always fails, reports go nowhere.
class DeviceOnlyServices final : public GameServicesProvider {
public:
    void Authenticate(std::function<void(bool)> done) override { done(false); }
    bool IsAuthenticated() const override { return false; }
    void ReportAchievement(const std::string&, double) override {}
    void IncrementAchievement(const std::string&, int) override {}
    void ReportScore(int64_t, const std::string&) override {}
    void ShowAchievementsUI() override {}
    void ShowLeaderboardUI() override {}
};

/// Identifiers the services issued for this game (configuration).
struct GameServicesIds {
    std::string levelLeaderboard = "leaderboard_level";
    std::string mutantBoss = "achievement_mutant_boss";
    std::string raiderBoss = "achievement_raider_boss";
    std::string zombieBoss = "achievement_zombie_boss";
};

/// Lives on the game manager's object (`Core::social`). Signs in during the first frame,
/// then loads the saved game; every save goes through `SaveData`. Without a signed-in
/// provider with cloud saves the device copy is used throughout.
class BrimSocialPlatforms : public Component {
public:
    bool UseCloudSave = true;

    void SetProvider(std::unique_ptr<GameServicesProvider> provider);
    bool Authenticated() const { return provider_->IsAuthenticated(); }
    GameServicesIds ids;

    void LoadData();
    void SaveData();

    static void UnlickAchievments(const std::string& id);
    static void IncrementAchievments(const std::string& id, int steps);
    static void AddScoreToLeaderboard(const std::string& id, int64_t score);
    static void ShowAchievmentsUI();
    static void ShowLeaderboardUI();

    /// Signs in once the game manager has finished its start-up, then loads.
    void Start() override;

private:
    void OnProcessAuthentication(bool success);
    bool UsesCloud() const;

    std::unique_ptr<GameServicesProvider> provider_ = std::make_unique<DeviceOnlyServices>();
};

}  // namespace hd
