// The real game and the real services server on 127.0.0.1: a save made on one device (its own
// profile) follows to a second device linked by code, and back.
#include "server_process.h"
#include "support/game_program.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <chrono>
#include <filesystem>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace hd::test {
namespace {

namespace fs = std::filesystem;

class CloudSaveProgram : public ::testing::Test {
protected:
    fs::path folder = fs::temp_directory_path() / ("hd-cloud-program-" + std::to_string(::getpid()));
    std::unique_ptr<net::testing::ServerProcess> server;
    std::string address;

    void SetUp() override {
        fs::remove_all(folder);
        fs::create_directories(folder);
        server = std::make_unique<net::testing::ServerProcess>(
            std::vector<std::string>{"--services", "sqlite:" + (folder / "services.db").string(), "--services-port", "0"});
        const std::string marker = "Services on 127.0.0.1:";
        ASSERT_TRUE(server->WaitForLog(marker, 10)) << server->Log();
        const std::string log = server->Log();
        address = "127.0.0.1:" + std::to_string(std::atoi(log.c_str() + log.find(marker) + marker.size()));
    }
    void TearDown() override {
        server.reset();
        fs::remove_all(folder);
    }
    /// `environment` is prefixed to the command ("TZ=Etc/GMT-3").
    ProgramRun Game(const std::string& device, const std::string& args, bool online = true,
                    const std::string& environment = "") {
        return RunProgram(HD_GAME_PROGRAM, "--headless --clock-url off --profile " + (folder / device).string() +
                                               " --services-server " + (online ? address : "off") + " " + args,
                          environment, 120);
    }
    /// Runs the game and fails the test on a non-zero exit.
    void Play(const std::string& device, const std::string& args, bool online = true,
              const std::string& environment = "") {
        ProgramRun run = Game(device, args, online, environment);
        ASSERT_EQ(run.exitCode, 0) << device << " " << args << "\n" << run.output.substr(0, 3000);
    }
    /// The link code printed by a `--link-device` run of `device`.
    std::string LinkCode(const std::string& device) {
        ProgramRun link = Game(device, "--link-device");
        EXPECT_EQ(link.exitCode, 0) << link.output;
        const size_t at = link.output.find("Link code: ");
        return at == std::string::npos ? std::string() : link.output.substr(at + 11, 13);
    }
    std::string Log(const std::string& device) { return ReadFile(folder / device / "log.txt"); }
    nlohmann::json Prefs(const std::string& device) {
        return nlohmann::json::parse(ReadFile(folder / device / "prefs.json"), nullptr, false);
    }
};

TEST_F(CloudSaveProgram, ASaveFollowsToALinkedDeviceAndBack) {
    ProgramRun first = Game("a", "--frames 120");
    ASSERT_EQ(first.exitCode, 0) << first.output.substr(0, 3000);
    EXPECT_NE(Log("a").find("onProcessAuthentication: True"), std::string::npos) << Log("a");
    EXPECT_NE(Log("a").find("Cloud save committed (revision "), std::string::npos) << Log("a");
    const std::string madeOnA = Prefs("a")["GameState"];

    const std::string code = LinkCode("a");
    ASSERT_EQ(code.size(), 13u);
    ASSERT_EQ(code[4], '-') << code;

    ProgramRun second = Game("b", "--frames 120 --link-code " + code);
    ASSERT_EQ(second.exitCode, 0) << second.output.substr(0, 3000);
    const std::string logB = Log("b");
    EXPECT_NE(logB.find("(this device is now linked)"), std::string::npos) << logB;
    EXPECT_NE(logB.find("Load cloud file. Local empty"), std::string::npos) << logB;
    EXPECT_NE(logB.find("Cloud save committed (revision "), std::string::npos) << logB;
    const int revisionOfB = Prefs("b")["CloudRevision"];
    EXPECT_GT(revisionOfB, int(Prefs("a")["CloudRevision"]));

    // Back on the first device: its copy did not change since it last synced, so the second
    // device's newer save simply replaces it; the replaced copy is kept in the profile.
    ProgramRun again = Game("a", "--frames 120");
    ASSERT_EQ(again.exitCode, 0) << again.output.substr(0, 3000);
    const std::string logA = Log("a");
    EXPECT_NE(logA.find("Load cloud file."), std::string::npos) << logA;
    EXPECT_EQ(ReadFile(folder / "a" / "GameState.replaced"), madeOnA);
    EXPECT_GT(int(Prefs("a")["CloudRevision"]), revisionOfB) << "the first device saved on top of the second's copy";

    // The device key stays private to its profile.
    EXPECT_EQ(fs::status(folder / "a" / "device_key.pem").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(CloudSaveProgram, ACloudCopyThatLostToANewerOneIsListedAndCanBeMadeCurrentAgain) {
    Play("a", "--frames 60");
    const std::string code = LinkCode("a");
    ASSERT_FALSE(code.empty());
    Play("b", "--frames 60 --link-code " + code);
    const std::string madeOnB = Prefs("b")["GameState"];
    // The first device plays on alone, later (saves are dated to the second), then comes back:
    // both copies changed and its own, newer one wins; the services keep the other apart.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    Play("a", "--frames 60", /*online=*/false);
    Play("a", "--frames 60");
    ProgramRun kept = Game("a", "--kept-copies");
    ASSERT_EQ(kept.exitCode, 0) << kept.output;
    const std::string marker = "Kept copy ";
    const size_t at = kept.output.find(marker);
    ASSERT_NE(at, std::string::npos) << kept.output << Log("a");
    const int revision = std::atoi(kept.output.c_str() + at + marker.size());

    ProgramRun wrong = Game("a", "--restore-copy 999");
    EXPECT_EQ(wrong.exitCode, 1) << wrong.output;
    EXPECT_NE(Log("a").find("Kept copy 999 not restored"), std::string::npos) << Log("a");
    ProgramRun restore = Game("a", "--restore-copy " + std::to_string(revision));
    ASSERT_EQ(restore.exitCode, 0) << restore.output << Log("a");
    EXPECT_NE(restore.output.find("is the current cloud save again"), std::string::npos) << restore.output;
    const size_t now = restore.output.find("(revision ");
    ASSERT_NE(now, std::string::npos) << restore.output;
    const int current = std::atoi(restore.output.c_str() + now + 10);
    EXPECT_GT(current, revision);
    // The second device did not change since it synced: it takes the restored copy, its own.
    Play("b", "--frames 1");
    EXPECT_NE(Log("b").find("Load cloud file."), std::string::npos) << Log("b");
    EXPECT_GE(int(Prefs("b")["CloudRevision"]), current) << Log("b");
}

// Saves are dated in UTC: a device whose local time runs six hours ahead of the other's does
// not win with a save it made earlier.
TEST_F(CloudSaveProgram, DevicesInDifferentTimeZonesLetTheLaterSaveWin) {
    const std::string east = "TZ=Etc/GMT-3", west = "TZ=Etc/GMT+3";
    Play("a", "--frames 60", true, east);
    const std::string code = LinkCode("a");
    ASSERT_FALSE(code.empty());
    Play("b", "--frames 60 --link-code " + code, true, west);
    Play("a", "--frames 60", true, east);  // both synced on the same copy now
    // The east device saves offline first; the west one saves a second later and syncs.
    Play("a", "--frames 60", /*online=*/false, east);
    const std::string madeOnA = Prefs("a")["GameState"];
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    Play("b", "--frames 60", true, west);
    Play("a", "--frames 1", true, east);
    EXPECT_EQ(ReadFile(folder / "a" / "GameState.replaced"), madeOnA) << "the east device's earlier save lost and is kept";
}

// A TCP port that takes connections (the kernel completes them) and never says a word.
class SilentListener {
public:
    SilentListener() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd_, 4) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~SilentListener() { ::close(fd_); }
    uint16_t port() const { return port_; }

private:
    int fd_;
    uint16_t port_ = 0;
};

TEST_F(CloudSaveProgram, UnreachableOrSilentServicesLeaveTheDeviceCopy) {
    server.reset();  // nobody listens at `address` now
    SilentListener silent;
    ASSERT_NE(silent.port(), 0);
    struct Case {
        const char* device;
        std::string services;
    };
    const Case cases[] = {{"nobody-listens", address}, {"never-answers", "127.0.0.1:" + std::to_string(silent.port())}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        address = c.services;
        ProgramRun run = Game(c.device, "--frames 60");
        ASSERT_EQ(run.exitCode, 0) << run.output.substr(0, 3000);
        const std::string log = Log(c.device);
        const size_t refused = log.find("onProcessAuthentication: False");
        ASSERT_NE(refused, std::string::npos) << log;
        EXPECT_NE(log.find("Load local file. Without social", refused), std::string::npos) << log;
        EXPECT_NE(log.find("Save local file. Without social"), std::string::npos) << log;
        EXPECT_TRUE(Prefs(c.device).contains("GameState"));
    }
}

}  // namespace
}  // namespace hd::test
