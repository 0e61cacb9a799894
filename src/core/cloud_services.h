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

class CloudServices final : public GameServicesProvider {
public:
    /// Sign-in gives up (refused) after this long.
    static constexpr std::chrono::seconds signInTimeout{5};
    /// Any other request.
    static constexpr std::chrono::seconds requestTimeout{20};

    /// `address` "HOST:PORT"; the device key lives in `keyFile`; a non-empty `linkCode` links
    /// this device to the account that made the code; `nickname` names the player on boards.
    CloudServices(std::string address, std::filesystem::path keyFile, std::string linkCode,
                  std::function<std::string()> nickname);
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
    bool authenticated_ = false;
    std::optional<cloud::ServicesClient> client_;  // touched by the worker thread only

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
