#pragma once
// Game services (sign-in, achievements, leaderboard) behind a provider interface, and
// `BrimSocialPlatforms`, through which every save and load of the game goes.
#include "cloud/services_client.h"
#include "platform/core/object.h"

#include <chrono>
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

    /// Providers with a cloud copy of the saved game. Every answer comes on the main thread
    /// from `Poll()`.
    virtual bool HasCloudSaves() const { return false; }
    virtual void LoadCloud(std::function<void(Result<cloud::RemoteCopy>)> done) { done(Error{"no cloud saves"}); }
    /// Commits `text` over revision `base`; `replacesLoser`: the cloud copy lost to it by date.
    virtual void CommitCloud(std::string, int64_t, bool, std::function<void(Result<cloud::CommitAnswer>)> done) {
        done(Error{"no cloud saves"});
    }
    /// A code that links another device to this account.
    virtual void RequestLinkCode(std::function<void(Result<std::string>)> done) { done(Error{"no game services"}); }
    /// The achievements with this player's progress; the top of a leaderboard and own rank.
    virtual void FetchAchievements(std::function<void(Result<nlohmann::json>)> done) { done(Error{"no game services"}); }
    virtual void FetchLeaderboard(const std::string&, std::function<void(Result<nlohmann::json>)> done) {
        done(Error{"no game services"});
    }
    /// Runs the answers that arrived (called every frame).
    virtual void Poll() {}
    /// Waits for the requests under way (each bounded by its timeout), then runs their answers.
    virtual void Finish() {}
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
///
/// With cloud saves: the device copy loads at once, but nothing is written until the cloud
/// copy has been reconciled with it (or `startupWait` has passed: device only, logged). After
/// that every save writes the device copy first, then commits it to the cloud on the revision
/// last synced. A device copy the cloud copy replaces is kept in the profile
/// (`GameState.replaced`, or `GameState.unreadable` when it did not read).
class BrimSocialPlatforms : public Component {
public:
    static constexpr std::chrono::seconds startupWait{10};
    bool UseCloudSave = true;
    /// Purpose of the cloud request under way: save (true) or load (false).
    bool isSaving = false;
    /// Opens the game's own achievements and leaderboard screens with the fetched lists.
    static inline std::function<void(const nlohmann::json&)> openAchievements;
    static inline std::function<void(const nlohmann::json&)> openLeaderboard;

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
    void Update() override;
    /// At quit, after the last save: its commit completes (bounded by the provider's timeouts)
    /// and what the services answered is recorded while the preferences are still open.
    static void FinishRequests();

    /// True once the start-up load no longer waits for the cloud copy (reconciled, timed
    /// out, or no cloud at all). The open world's loading waits for it.
    bool StartupSettled() const { return signInAnswered_ && !holding_; }
    /// The cloud is idle: no commit under way or waiting (tests, quitting).
    bool CloudIdle() const { return !holding_ && !committing_ && !commitWaiting_; }
    GameServicesProvider& provider() { return *provider_; }

private:
    void OnProcessAuthentication(bool success);
    bool UsesCloud() const;
    void ReconcileWith(cloud::RemoteCopy copy);
    void CommitDeviceCopy(bool replacesLoser);
    void OnCommitted(const std::string& text, Result<cloud::CommitAnswer> answer);
    void ReleaseHold();
    void RememberSync(int64_t revision, const std::string& text);

    bool signInAnswered_ = false;
    bool holding_ = false;       ///< writes wait for the start-up reconciliation
    bool startingUp_ = false;    ///< the device copy is loading: saves it asks for wait
    bool saveWaiting_ = false;   ///< a save asked for while holding
    bool committing_ = false;
    bool commitWaiting_ = false; ///< a newer device copy to commit once the one under way ends
    std::chrono::steady_clock::time_point holdSince_{};

    std::unique_ptr<GameServicesProvider> provider_ = std::make_unique<DeviceOnlyServices>();
};

}  // namespace hd
