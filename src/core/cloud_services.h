#pragma once
// The game-services provider of hollowdeep-server: its own connection (apart from the rooms,
// so offline play syncs too) on a thread of its own. Answers come back on the main thread
// through `Poll()`.
#include "cloud/services_client.h"
#include "core/game_services.h"

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

namespace hd {

/// How long the provider waits on the services.
struct ServicesTimeouts {
    std::chrono::milliseconds signIn = std::chrono::seconds(5);  ///< then sign-in gives up (refused)
    std::chrono::milliseconds request = std::chrono::seconds(20);  ///< any other request
    /// Once the link to the services broke, requests fail at once for this long instead of
    /// each signing in again and waiting out its time: a quit waits for every queued one.
    std::chrono::milliseconds retryPause = std::chrono::seconds(30);
};

class CloudServices final : public GameServicesProvider {
public:
    static constexpr std::chrono::milliseconds signInTimeout = ServicesTimeouts{}.signIn;
    static constexpr std::chrono::milliseconds requestTimeout = ServicesTimeouts{}.request;

    /// `address` "HOST:PORT"; the device key lives in `keyFile`; a non-empty `linkCode` links
    /// this device to the account that made the code; `nickname` names the player on boards.
    CloudServices(std::string address, std::filesystem::path keyFile, std::string linkCode,
                  std::function<std::string()> nickname, ServicesTimeouts timeouts = {});
    ~CloudServices() override;

    void Authenticate(std::function<void(bool)> done) override;
    bool IsAuthenticated() const override { return authenticated_; }
    void ReportAchievement(const std::string& id, double percent) override;
    void IncrementAchievement(const std::string& id, int steps) override;
    void ReportScore(int64_t score, const std::string& leaderboard) override;
    /// The game draws these screens itself from the fetched lists (`BrimSocialPlatforms`).
    void ShowAchievementsUI() override {}
    void ShowLeaderboardUI() override {}

    bool HasCloudSaves() const override { return true; }
    void LoadCloud(std::function<void(Result<cloud::RemoteCopy>)> done) override;
    void CommitCloud(std::string text, int64_t base, bool replacesLoser,
                     std::function<void(Result<cloud::CommitAnswer>)> done) override;
    void RequestLinkCode(std::function<void(Result<std::string>)> done) override;
    void FetchAchievements(std::function<void(Result<nlohmann::json>)> done) override;
    void FetchLeaderboard(const std::string& id, std::function<void(Result<nlohmann::json>)> done) override;
    void Poll() override;
    void Finish() override;

private:
    using Job = std::function<void()>;
    void Run(Job job);
    /// Queues `answer` for the main thread.
    void Answer(std::function<void()> answer);
    /// Signs in again when the connection was lost; false when that fails.
    bool Connected();
    void Loop();

    std::string address_;
    std::filesystem::path keyFile_;
    std::string linkCode_;
    std::function<std::string()> nickname_;
    ServicesTimeouts timeouts_;
    bool authenticated_ = false;
    // Touched by the worker thread only.
    std::optional<cloud::ServicesClient> client_;
    std::chrono::steady_clock::time_point retryAfter_{};  ///< no new sign-in before this

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::vector<std::function<void()>> answers_;
    bool stopping_ = false;
    bool running_ = false;  ///< a job is under way
    std::condition_variable idle_;
    std::thread thread_;
};

}  // namespace hd
