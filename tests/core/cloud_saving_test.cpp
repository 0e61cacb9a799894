// The order of writes with cloud saves on, over a fake cloud whose answers the test holds:
// nothing is written to the device before the start-up cloud copy is reconciled, and from
// then on every save is on the device before its commit leaves, so a quit or a lost
// connection never loses it.
#include "game_flow_fixture.h"

#include "core/core.h"
#include "core/game_services.h"
#include "core/player_information_static.h"
#include "support/game_program.h"

namespace hd::test {
namespace {

// What the fake cloud saw, kept outside it: the game owns the provider.
struct CloudRecord {
    std::optional<std::string> deviceWhenLoadAnswered;
    struct Commit {
        std::string text, deviceThen;
    };
    std::vector<Commit> commits;
    bool failCommits = false;
    cloud::RemoteCopy cloudCopy;  ///< what the services hold (revision 0: nothing)
};

// A cloud that answers in a later frame (or when the game waits).
class HeldCloud final : public GameServicesProvider {
public:
    explicit HeldCloud(CloudRecord& record) : record_(record) {}
    void Authenticate(std::function<void(bool)> done) override { done(true); }
    bool IsAuthenticated() const override { return true; }
    void ReportAchievement(const std::string&, double) override {}
    void IncrementAchievement(const std::string&, int) override {}
    void ReportScore(int64_t, const std::string&) override {}
    void ShowAchievementsUI() override {}
    void ShowLeaderboardUI() override {}
    bool HasCloudSaves() const override { return true; }
    void LoadCloud(std::function<void(Result<cloud::RemoteCopy>)> done) override { load_ = std::move(done); }
    void CommitCloud(std::string text, int64_t, bool,
                     std::function<void(Result<cloud::CommitAnswer>)> done) override {
        record_.commits.push_back({text, Device()});
        if (record_.failCommits)
            answers_.push_back([done] { done(Error{"the services went away"}); });
        else
            answers_.push_back([done, revision = ++record_.cloudCopy.revision] {
                done(cloud::CommitAnswer{true, revision, {}});
            });
    }
    void Poll() override {
        if (++polls_ < 3) return;  // the start-up copy takes a few frames to come
        Finish();
    }
    void Finish() override {
        if (load_) {
            record_.deviceWhenLoadAnswered = Device();
            std::exchange(load_, nullptr)(record_.cloudCopy);
        }
        for (auto& answer : std::exchange(answers_, {})) answer();
    }

private:
    static std::string Device() { return Prefs().GetString(PlayerInformationStatic::key); }

    CloudRecord& record_;
    std::function<void(Result<cloud::RemoteCopy>)> load_;
    std::vector<std::function<void()>> answers_;
    int polls_ = 0;
};

TEST_F(GameFlowTest, WithCloudSavesTheDeviceCopyWaitsForTheCloudCopyThenAlwaysGoesFirst) {
    StartRun();  // device only: makes the device copy the next run starts from
    RunFrames(5);
    EndRun();
    const std::string before = PrefStore(prefsFile()).GetString(PlayerInformationStatic::key);
    ASSERT_FALSE(before.empty());

    CloudRecord record;
    GameOptions options;
    options.makeServices = [&record] { return std::make_unique<HeldCloud>(record); };
    StartRun(options);
    RunFrames(10);
    ASSERT_TRUE(record.deviceWhenLoadAnswered.has_value()) << "the cloud copy was never asked for";
    EXPECT_TRUE(*record.deviceWhenLoadAnswered == before)
        << "the device copy was written before the cloud copy came";
    ASSERT_FALSE(record.commits.empty()) << "an empty cloud gets the device copy";

    Core::pis->PlusScore(500);
    Core::social->SaveData();
    record.failCommits = true;  // the services are lost: the save still lands on the device
    Core::pis->PlusScore(500);
    Core::social->SaveData();
    RunFrames(5);
    EndRun();
    ASSERT_GE(record.commits.size(), 3u);
    for (const CloudRecord::Commit& commit : record.commits)
        EXPECT_TRUE(commit.text == commit.deviceThen) << "a commit left before its save was on the device";
    const std::string after = PrefStore(prefsFile()).GetString(PlayerInformationStatic::key);
    EXPECT_TRUE(after != before) << "the saves never reached the device";
    EXPECT_TRUE(after == record.commits.back().text) << "the last save is not the last commit";
}

TEST_F(GameFlowTest, AnUnreadableDeviceCopyLosesToTheCloudCopyAndIsKeptInTheProfile) {
    StartRun();
    RunFrames(5);
    EndRun();
    CloudRecord record;
    record.cloudCopy = {7, PrefStore(prefsFile()).GetString(PlayerInformationStatic::key)};
    {
        PrefStore damaged(prefsFile());
        damaged.SetString(PlayerInformationStatic::key, "not a saved game");
        ASSERT_TRUE(damaged.Flush());
    }
    GameOptions options;
    options.makeServices = [&record] { return std::make_unique<HeldCloud>(record); };
    log::Capture capture;
    StartRun(options);
    RunFrames(10);
    EXPECT_TRUE(capture.Contains("Load cloud file.")) << capture.Text();
    EXPECT_EQ(ReadFile(profile / "GameState.unreadable"), "not a saved game");
    EXPECT_FALSE(std::filesystem::exists(profile / "GameState.replaced"))
        << "only a readable copy is kept as replaced";
    EXPECT_GE(Prefs().GetInt("CloudRevision", 0), 7);
    EndRun();  // while `record` still lives: the quit's save commits too
}

}  // namespace
}  // namespace hd::test
