#pragma once
// The game services next to the rooms: sign-in by device key, the cloud copy of the saved
// game, achievements and leaderboards. Its own TCP port and thread; the store has another.
#include "cloud/sign_in.h"
#include "cloud/store_worker.h"
#include "cloud/wire.h"
#include "platform/core/result.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace hd::server {

struct AchievementDefinition {
    std::string id;
    int64_t stepsToUnlock = 0;  ///< 0: unlocked by reporting 100 %
};

struct ServicesSettings {
    /// "sqlite:PATH", "postgresql://..." (no password: PGPASSWORD or a password file) or "off".
    std::string store = DefaultServicesStore();
    std::string bindAddress = "0.0.0.0";
    uint16_t port = 0;  ///< 0 picks a free port (logged on start)
    bool portGiven = false;
    int64_t maxSaveBytes = 16 << 20;
    int64_t maxAccountBytes = 64 << 20;       ///< a save, its history and kept copies together
    int accountsPerAddressPerDay = 5;
    int maxConnections = 1024;
    int connectionsPerAddress = 8;
    size_t outgoingBudgetBytes = 256 << 10;   ///< unsent bytes to one connection; downloads wait below it
    int signInSeconds = 10;                   ///< a connection not signed in by then is closed
    int idleSeconds = 300;                    ///< a silent connection is closed after this
    int badMessagesBeforeClose = 4;
    std::vector<AchievementDefinition> achievements = {
        {"achievement_mutant_boss"}, {"achievement_raider_boss"}, {"achievement_zombie_boss"}};
    std::vector<std::string> leaderboards = {"leaderboard_level"};

    static std::string DefaultServicesStore();
};

/// Usage lines of the services' flags.
std::string ServicesUsage();

/// Reads the services' flags out of `args` (`--services`, `--services-port`), leaving the
/// rest for the room server's own parsing.
Result<ServicesSettings> TakeServicesArgs(std::vector<std::string>& args);
/// The address and, unless `--services-port` gave one, the port from the room server's: the
/// next port (a free one when the rooms take a free one).
void FollowRoomAddress(ServicesSettings& services, uint16_t roomPort, const std::string& bindAddress);

class ServicesServer {
public:
    explicit ServicesServer(ServicesSettings settings);
    ~ServicesServer();

    /// Opens the store and the port and starts serving on its own thread.
    Result<void> Start();
    void Stop();
    uint16_t port() const { return port_; }

private:
    struct Session;
    void Loop();
    void Accept();
    void Read(Session& session);
    void Write(Session& session);
    void Handle(Session& session, const nlohmann::json& message);
    void HandleSignIn(Session& session, const nlohmann::json& message);
    void HandleSave(Session& session, const nlohmann::json& message);
    void HandleChunk(Session& session, const nlohmann::json& message);
    void HandleScore(Session& session, const nlohmann::json& message);
    void HandleAchievement(Session& session, const nlohmann::json& message);
    void HandleLists(Session& session, const nlohmann::json& message);
    void StartDownload(Session& session, cloud::SavedCopy copy, const char* op);
    void Send(Session& session, const nlohmann::json& message);
    void Refuse(Session& session, const std::string& reason, bool close = false);
    void Bad(Session& session, const std::string& why);
    /// Runs `work` on the store; `answer` runs on this thread after the commit, if the
    /// session is still there.
    void Ask(Session& session, std::function<nlohmann::json(cloud::Store&)> work,
             std::function<void(Session&, bool durable, nlohmann::json&)> answer);
    void Drop(uint64_t id);
    void Wake();

    ServicesSettings settings_;
    std::unique_ptr<cloud::StoreWorker> worker_;
    cloud::Socket listener_;
    int wakeFd_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;

    std::map<uint64_t, std::unique_ptr<Session>> sessions_;
    uint64_t nextSession_ = 1;
    std::set<int64_t> uploading_;  ///< accounts with an upload under way
    cloud::LinkCodes linkCodes_;

    std::mutex answersMutex_;
    std::vector<std::function<void()>> answers_;  ///< store answers waiting for this thread
};

}  // namespace hd::server
