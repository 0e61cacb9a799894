// The real hollowdeep-server's game services on 127.0.0.1: signing in, linking a device,
// chunked saves with base revisions, the abuse limits, achievements and leaderboards, and a
// SIGKILL in the middle of a storm of commits.
#include "cloud/services_client.h"
#include "server_process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <thread>
#include <unistd.h>

namespace hd::cloud {
namespace {

using nlohmann::json;
using net::testing::ServerProcess;

Deadline Soon(int seconds = 10) { return std::chrono::steady_clock::now() + std::chrono::seconds(seconds); }

class ServicesServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() / ("hd-services-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        Start();
    }
    void TearDown() override {
        server_.reset();
        std::filesystem::remove_all(folder_);
    }
    void Start(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--services", "sqlite:" + (folder_ / "services.db").string(), "--services-port", "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        server_ = std::make_unique<ServerProcess>(args);
        const std::string marker = "Services on 127.0.0.1:";
        ASSERT_TRUE(server_->WaitForLog(marker, 10)) << server_->Log();
        const std::string log = server_->Log();
        address_ = "127.0.0.1:" + std::to_string(std::atoi(log.c_str() + log.find(marker) + marker.size()));
    }
    ServicesClient Client(const DeviceKey& key) { return ServicesClient(address_, key); }
    /// A connection signed in as `key` by hand, to send what the client never would.
    Socket SignedInSocket(const DeviceKey& key, MessageReader& reader) {
        auto socket = Connect(address_, Soon());
        auto challenge = ReceiveMessage(*socket, reader, Soon());
        EXPECT_TRUE(SendMessage(*socket, {{"op", "sign-in"}, {"key", key.PublicKey()},
                                          {"signature", *key.Sign(SignInMessage((*challenge)["challenge"].get<std::string>()))}},
                                Soon()));
        EXPECT_EQ((*ReceiveMessage(*socket, reader, Soon()))["op"], "signed-in");
        return std::move(*socket);
    }

    std::filesystem::path folder_;
    std::unique_ptr<ServerProcess> server_;
    std::string address_;
};

TEST_F(ServicesServerTest, ForgedAndReplayedSignInsAreRefused) {
    auto device = *DeviceKey::Generate();
    auto thief = *DeviceKey::Generate();
    ServicesClient honest = Client(device);
    auto account = honest.SignIn("", Soon());
    ASSERT_TRUE(account) << account.error();
    EXPECT_EQ(*Client(device).SignIn("", Soon()), *account) << "the same key is the same account";

    // By hand: a signature of a challenge seen on one connection, sent on another.
    auto raw = [&](auto&& makeAnswer) {
        auto socket = Connect(address_, Soon());
        MessageReader reader;
        auto challenge = ReceiveMessage(*socket, reader, Soon());
        EXPECT_TRUE(challenge);
        EXPECT_TRUE(SendMessage(*socket, makeAnswer((*challenge)["challenge"].template get<std::string>()), Soon()));
        return *ReceiveMessage(*socket, reader, Soon());
    };
    std::string seen;
    json first = raw([&](const std::string& challenge) {
        seen = challenge;
        return json{{"op", "sign-in"}, {"key", device.PublicKey()}, {"signature", *device.Sign(SignInMessage(challenge))}};
    });
    EXPECT_EQ(first["op"], "signed-in");
    struct Case {
        const char* what;
        std::function<json(const std::string&)> answer;
    };
    const Case cases[] = {
        {"replayed on a new connection",
         [&](const std::string&) { return json{{"op", "sign-in"}, {"key", device.PublicKey()}, {"signature", *device.Sign(SignInMessage(seen))}}; }},
        {"another key signs for the account's key",
         [&](const std::string& c) { return json{{"op", "sign-in"}, {"key", device.PublicKey()}, {"signature", *thief.Sign(SignInMessage(c))}}; }},
        {"signed without the context tag",
         [&](const std::string& c) { return json{{"op", "sign-in"}, {"key", device.PublicKey()}, {"signature", *device.Sign(c)}}; }},
        {"no signature", [&](const std::string&) { return json{{"op", "sign-in"}, {"key", device.PublicKey()}}; }},
        {"a request before signing in", [&](const std::string&) { return json{{"op", "load"}, {"name", "GameState"}}; }},
    };
    for (const Case& c : cases) {
        json answer = raw(c.answer);
        EXPECT_EQ(answer["op"], "refused") << c.what << ": " << answer.dump();
    }
}

TEST_F(ServicesServerTest, ALinkedDeviceSharesTheSaveAndCodesWorkOnce) {
    auto first = *DeviceKey::Generate();
    auto second = *DeviceKey::Generate();
    auto third = *DeviceKey::Generate();
    ServicesClient a = Client(first);
    const int64_t account = *a.SignIn("", Soon());
    // Several chunks, so the order and the hash are checked.
    std::string save;
    for (int i = 0; save.size() < 3 * chunkBytes + 100; ++i) save += "QUJD" + std::to_string(i % 10);
    auto committed = a.Commit(save, 0, false, Soon());
    ASSERT_TRUE(committed) << committed.error();
    EXPECT_TRUE(committed->committed);
    const std::string code = *a.LinkDevice(Soon());

    ServicesClient b = Client(second);
    auto linked = b.SignIn(code, Soon());
    ASSERT_TRUE(linked) << linked.error();
    EXPECT_EQ(*linked, account);
    auto copy = b.Load(Soon());
    ASSERT_TRUE(copy) << copy.error();
    EXPECT_EQ(copy->data, save);
    EXPECT_EQ(copy->revision, committed->revision);

    auto reused = Client(third).SignIn(code, Soon());
    ASSERT_FALSE(reused);
    EXPECT_NE(reused.error().find("linking code"), std::string::npos);
}

TEST_F(ServicesServerTest, AStaleBaseGetsTheCurrentCopyBack) {
    auto key = *DeviceKey::Generate();
    ServicesClient one = Client(key), two = Client(key);
    ASSERT_TRUE(one.SignIn("", Soon()));
    ASSERT_TRUE(two.SignIn("", Soon()));
    ASSERT_TRUE(one.Commit("AAAA", 0, false, Soon())->committed);
    auto stale = two.Commit("BBBB", 0, false, Soon());
    ASSERT_TRUE(stale) << stale.error();
    EXPECT_FALSE(stale->committed);
    EXPECT_EQ(stale->current.data, "AAAA");
    EXPECT_EQ(stale->current.revision, 1);
    // The device decided its copy wins: it commits again on the revision it was shown.
    auto again = two.Commit("BBBB", stale->revision, true, Soon());
    ASSERT_TRUE(again && again->committed);
    EXPECT_EQ(one.Load(Soon())->data, "BBBB");
    auto kept = one.Request({{"op", "kept-copies"}}, Soon());
    ASSERT_TRUE(kept) << kept.error();
    ASSERT_EQ((*kept)["list"].size(), 1u);
    auto restored = one.Request({{"op", "restore"}, {"revision", (*kept)["list"][0]["revision"]}}, Soon());
    ASSERT_TRUE(restored) << restored.error();
    EXPECT_EQ(one.Load(Soon())->data, "AAAA");
}

TEST_F(ServicesServerTest, AbuseLimits) {
    auto key = *DeviceKey::Generate();
    ServicesClient client = Client(key);
    ASSERT_TRUE(client.SignIn("", Soon()));
    struct Case {
        const char* what;
        json request;
        const char* reason;
    };
    const Case cases[] = {
        {"another save name", {{"op", "save"}, {"name", "Other"}, {"base", 0}, {"length", 4}, {"sha256", std::string(64, '0')}},
         "unknown save name"},
        {"a save over the size limit",
         {{"op", "save"}, {"name", "GameState"}, {"base", 0}, {"length", (16 << 20) + 1}, {"sha256", std::string(64, '0')}},
         "a save must be"},
        {"an unknown achievement", {{"op", "achievement"}, {"id", "achievement_nobody"}, {"percent", 100}}, "unknown achievement"},
        {"an unknown leaderboard", {{"op", "score"}, {"leaderboard", "board_nobody"}, {"score", 1}}, "unknown leaderboard"},
        {"too many steps", {{"op", "increment"}, {"id", "achievement_mutant_boss"}, {"steps", 0}}, "steps must be"},
        {"loading another name", {{"op", "load"}, {"name", "prefs"}}, "unknown save name"},
    };
    for (const Case& c : cases) {
        auto answer = client.Request(c.request, Soon());
        ASSERT_FALSE(answer) << c.what;
        EXPECT_NE(answer.error().find(c.reason), std::string::npos) << c.what << ": " << answer.error();
    }
    // Uploads by hand: one whose chunks do not match its hash, one cut off by a disconnect.
    {
        MessageReader reader;
        Socket socket = SignedInSocket(key, reader);
        ASSERT_TRUE(SendMessage(socket, {{"op", "save"}, {"name", "GameState"}, {"base", 0}, {"length", 8}, {"sha256", Sha256Hex("ABCDEFGX")}}, Soon()));
        ASSERT_TRUE(SendMessage(socket, {{"op", "chunk"}, {"data", "ABCDEFGH"}}, Soon()));
        auto answer = ReceiveMessage(socket, reader, Soon());
        ASSERT_TRUE(answer);
        EXPECT_EQ((*answer)["op"], "refused");
        EXPECT_EQ((*answer)["reason"], "the save did not arrive whole");
    }
    {
        MessageReader reader;
        Socket socket = SignedInSocket(key, reader);
        ASSERT_TRUE(SendMessage(socket, {{"op", "save"}, {"name", "GameState"}, {"base", 0}, {"length", 8}, {"sha256", Sha256Hex("ABCDEFGH")}}, Soon()));
        ASSERT_TRUE(SendMessage(socket, {{"op", "chunk"}, {"data", "ABCD"}}, Soon()));
    }  // closed half way
    auto copy = client.Load(Soon());
    ASSERT_TRUE(copy) << copy.error();
    EXPECT_EQ(copy->revision, 0) << "nothing half-sent is committed";
    // The dropped upload no longer holds the account's one upload slot (it may take a moment
    // for the server to see the close).
    Result<CommitAnswer> next = Error{"not tried"};
    for (int i = 0; i < 50 && !(next = client.Commit("ABCDEFGH", 0, false, Soon())); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(next) << next.error();
    EXPECT_TRUE(next->committed);

    // New accounts from one address are limited (this test made one already).
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(Client(*DeviceKey::Generate()).SignIn("", Soon())) << i;
    auto refused = Client(*DeviceKey::Generate()).SignIn("", Soon());
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("too many new accounts"), std::string::npos) << refused.error();
}

// Saves carrying the world's fog run to megabytes, far past one message: they go in chunks
// both ways, and one account has one upload under way at a time.
TEST_F(ServicesServerTest, AMegabyteSaveTravelsWholeAndAnAccountUploadsOneAtATime) {
    auto key = *DeviceKey::Generate();
    MessageReader reader;
    Socket first = SignedInSocket(key, reader);
    ASSERT_TRUE(SendMessage(first, {{"op", "save"}, {"name", "GameState"}, {"base", 0}, {"length", 8}, {"sha256", Sha256Hex("ABCDEFGH")}}, Soon()));
    ASSERT_TRUE(SendMessage(first, {{"op", "chunk"}, {"data", "ABCD"}}, Soon()));
    ServicesClient second = Client(key);
    ASSERT_TRUE(second.SignIn("", Soon()));
    auto meanwhile = second.Commit("WXYZ", 0, false, Soon());
    ASSERT_FALSE(meanwhile) << "a second upload of the account while the first is under way";
    EXPECT_NE(meanwhile.error().find("another upload of this account"), std::string::npos) << meanwhile.error();
    ASSERT_TRUE(SendMessage(first, {{"op", "chunk"}, {"data", "EFGH"}}, Soon()));
    auto saved = ReceiveMessage(first, reader, Soon());
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ((*saved)["op"], "saved") << saved->dump();

    std::string big;
    big.reserve(3 << 20);
    for (int i = 0; big.size() < (3u << 20); ++i) big += char('A' + i * 7 % 26);
    ServicesClient writer = Client(key);
    ASSERT_TRUE(writer.SignIn("", Soon()));
    auto committed = writer.Commit(big, (*saved)["revision"].get<int64_t>(), false, Soon(30));
    ASSERT_TRUE(committed) << committed.error();
    ASSERT_TRUE(committed->committed);
    ServicesClient loader = Client(key);
    ASSERT_TRUE(loader.SignIn("", Soon()));
    auto copy = loader.Load(Soon(30));
    ASSERT_TRUE(copy) << copy.error();
    EXPECT_EQ(copy->revision, committed->revision);
    EXPECT_TRUE(copy->data == big) << "the download differs: " << copy->data.size() << " bytes of " << big.size();
}

TEST_F(ServicesServerTest, OneAddressHoldsAFewConnectionsAndAClosedOneFreesItsPlace) {
    struct Held {
        Socket socket;
        MessageReader reader;
    };
    std::vector<std::unique_ptr<Held>> held;
    auto open = [&] {
        auto socket = Connect(address_, Soon());
        if (!socket) return false;
        held.push_back(std::make_unique<Held>(Held{std::move(*socket), {}}));
        auto challenge = ReceiveMessage(held.back()->socket, held.back()->reader, Soon(3));
        return challenge && (*challenge)["op"] == "challenge";
    };
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(open()) << "connection " << i;
    EXPECT_FALSE(open()) << "a ninth connection from one address";
    EXPECT_TRUE(server_->WaitForLog("refused a connection from 127.0.0.1 (too many)", 2)) << server_->Log();
    held.front()->socket.Close();
    bool again = false;
    for (int i = 0; i < 50 && !(again = open()); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(again) << "the closed connection's place is free again";
}

TEST_F(ServicesServerTest, AchievementsAndTheLeaderboard) {
    std::vector<ServicesClient> players;
    const std::pair<const char*, int> scores[] = {{"Ann", 4}, {"Bob\u202e", 9}, {"Cid", 4}};
    for (const auto& [name, score] : scores) {
        players.push_back(Client(*DeviceKey::Generate()));
        ASSERT_TRUE(players.back().SignIn("", Soon()));
        ASSERT_TRUE(players.back().Request({{"op", "score"}, {"leaderboard", "leaderboard_level"}, {"score", score},
                                            {"nickname", json::parse(std::string("\"") + name + "\"")}},
                                           Soon()));
    }
    ASSERT_TRUE(players[0].Request({{"op", "achievement"}, {"id", "achievement_raider_boss"}, {"percent", 100}}, Soon()));
    auto achievements = players[0].Request({{"op", "achievements"}}, Soon());
    ASSERT_TRUE(achievements) << achievements.error();
    std::map<std::string, bool> unlocked;
    for (const auto& entry : (*achievements)["list"]) unlocked[entry["id"]] = entry["unlocked"];
    EXPECT_EQ(unlocked, (std::map<std::string, bool>{{"achievement_mutant_boss", false},
                                                     {"achievement_raider_boss", true},
                                                     {"achievement_zombie_boss", false}}));
    auto board = players[2].Request({{"op", "leaderboard"}, {"id", "leaderboard_level"}}, Soon());
    ASSERT_TRUE(board) << board.error();
    ASSERT_EQ((*board)["top"].size(), 3u);
    EXPECT_EQ((*board)["top"][0]["nickname"], "Bob?") << "cleaned like a room nickname";
    EXPECT_EQ((*board)["top"][2]["own"], true);
    EXPECT_EQ((*board)["own"]["rank"], 2);
}

TEST_F(ServicesServerTest, ASigkillInACommitStormLeavesOnlyOldOrNewSaves) {
    constexpr int writers = 4;  // under the new accounts an address may make in a day
    struct Writer {
        std::optional<DeviceKey> key;
        int64_t acknowledged = 0;  // revision the server confirmed
        std::string acknowledgedData;
        std::string inFlight;      // sent, not (yet) confirmed
    };
    std::vector<Writer> state(writers);
    std::vector<std::thread> threads;
    std::atomic<bool> stop{false};
    for (int w = 0; w < writers; ++w) {
        state[w].key = *DeviceKey::Generate();
        threads.emplace_back([&, w] {
            ServicesClient client = Client(*state[w].key);
            if (!client.SignIn("", Soon())) return;
            for (int i = 0; !stop; ++i) {
                // Each save is big enough to take several chunks and names its writer and number.
                std::string data = "W" + std::to_string(w) + "N" + std::to_string(i) + "-";
                data += std::string(40000 + 997 * (i % 7), char('A' + i % 26));
                state[w].inFlight = data;
                auto answer = client.Commit(data, state[w].acknowledged, false, Soon(5));
                if (!answer || !answer->committed) return;
                state[w].acknowledged = answer->revision;
                state[w].acknowledgedData = data;
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    server_->Stop(SIGKILL);
    stop = true;
    for (auto& thread : threads) thread.join();
    Start();  // the same database
    for (int w = 0; w < writers; ++w) {
        ServicesClient client = Client(*state[w].key);
        ASSERT_TRUE(client.SignIn("", Soon())) << w;
        auto copy = client.Load(Soon());
        ASSERT_TRUE(copy) << copy.error();
        EXPECT_GT(state[w].acknowledged, 0) << "writer " << w << " never committed";
        if (copy->revision == state[w].acknowledged) EXPECT_EQ(copy->data, state[w].acknowledgedData) << w;
        else {
            EXPECT_EQ(copy->revision, state[w].acknowledged + 1) << w;
            EXPECT_EQ(copy->data, state[w].inFlight) << w;
        }
    }
}

// An operator's store that does not open costs the services, not the rooms.
TEST(ServicesStart, AStoreThatDoesNotOpenLeavesTheRoomsRunning) {
    struct Case {
        const char* store;
        const char* logged;
    };
    const Case cases[] = {
        {"sqlite:/proc/hd-nowhere/services.db", "Services not started"},
        {"postgresql://hollowdeep:secret@127.0.0.1:1/hollowdeep", "PGPASSWORD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.store);
        ServerProcess server({"--services", c.store, "--services-port", "0"});
        ASSERT_NE(server.port(), 0) << server.Log();
        EXPECT_TRUE(server.WaitForLog("Services not started", 10)) << server.Log();
        EXPECT_TRUE(server.WaitForLog(c.logged, 1)) << server.Log();
        EXPECT_EQ(server.Log().find("secret"), std::string::npos) << "a password never reaches the log";
        EXPECT_EQ(server.Log().find("Services on"), std::string::npos);
        EXPECT_TRUE(server.running());
    }
}

}  // namespace
}  // namespace hd::cloud
