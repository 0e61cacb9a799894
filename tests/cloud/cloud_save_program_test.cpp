// The real game and the real services server on 127.0.0.1: a save made on one device (its own
// profile) follows to a second device linked by code, and back.
#include "server_process.h"
#include "support/game_program.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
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
    ProgramRun Game(const std::string& device, const std::string& args) {
        return RunProgram(HD_GAME_PROGRAM, "--headless --clock-url off --profile " + (folder / device).string() +
                                               " --services-server " + address + " " + args, "", 120);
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

    ProgramRun link = Game("a", "--link-device");
    ASSERT_EQ(link.exitCode, 0) << link.output;
    const size_t at = link.output.find("Link code: ");
    ASSERT_NE(at, std::string::npos) << link.output;
    const std::string code = link.output.substr(at + 11, 13);
    ASSERT_EQ(code[4], '-') << link.output;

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

TEST_F(CloudSaveProgram, UnreachableServicesLeaveTheDeviceCopy) {
    server.reset();  // nobody listens there now
    ProgramRun run = Game("a", "--frames 60");
    ASSERT_EQ(run.exitCode, 0) << run.output.substr(0, 3000);
    const std::string log = Log("a");
    EXPECT_NE(log.find("onProcessAuthentication: False"), std::string::npos) << log;
    EXPECT_NE(log.find("Save local file. Without social"), std::string::npos) << log;
    EXPECT_TRUE(Prefs("a").contains("GameState"));
}

}  // namespace
}  // namespace hd::test
