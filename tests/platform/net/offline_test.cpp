// Offline mode: the same calls, run locally, with this peer as master and no room.
#include "platform/core/log.h"
#include "platform/net/net.h"

#include <gtest/gtest.h>

namespace hd::net {
namespace {

// Fixture whose SetUp installs a level loader and an object factory that leave a trace, so a test
// reads calls and levels to learn what the service did. Both vectors are members because the
// callbacks hold this and write to them after SetUp has returned.
class Offline : public ::testing::Test {
protected:
    Engine engine;
    // Initialised from engine, so engine must stay declared above it: members are built in
    // declaration order.
    NetworkService& net = engine.AddSystem<NetworkService>(engine);
    std::vector<std::string> calls;
    std::vector<std::string> levels;

    void SetUp() override {
        net.SetLevelLoader([this](const std::string& level) { levels.push_back(level); });
        net.SetObjectFactory([this](std::string_view resource, const SpawnInfo&) -> GameObject& {
            // The prefix proves that an object came through this factory, and the rest of the name
            // keeps the resource that was asked for.
            GameObject& object = engine.CreateObject("built:" + std::string(resource));
            auto& view = object.AddComponent<NetworkView>();
            // Each receiver notes its name, argument count and sender, so _Explode with {1, 2.0f}
            // from actor 1 becomes "_Explode/2/from 1". The captured method points at a string
            // literal, so it stays valid after the loop.
            for (const char* method : {"_Explode", "_WakeUp", "_Spawn"})
                view.RegisterRpc(method, [this, method](const NetArgs& args, const MessageInfo& info) {
                    calls.push_back(std::string(method) + "/" + std::to_string(args.size()) + "/from " +
                                    std::to_string(info.senderActor));
                });
            return object;
        });
    }
    NetworkView& Make(ObjectScope scope = ObjectScope::Player) {
        GameObject* object = net.Instantiate("Items/Barrel", Vec3(4, 0, 2), Quat(1, 0, 0, 0), scope);
        EXPECT_NE(object, nullptr);
        return *object->GetComponent<NetworkView>();
    }
};

TEST_F(Offline, ThisPeerIsMasterAndNoRoomExists) {
    EXPECT_TRUE(net.offlineMode());
    EXPECT_TRUE(net.isMasterClient());
    EXPECT_FALSE(net.inRoom());
    EXPECT_EQ(net.room(), nullptr);
    EXPECT_TRUE(net.roomProperties().empty());
    // Being master does not put the local peer in this list; without a room it stays empty.
    EXPECT_TRUE(net.players().empty());
    EXPECT_FALSE(net.SetRoomProperties({{"Map", 1}})) << "no room to hold properties";
    EXPECT_FALSE(net.CreateRoom(R"({"name":"x","password":""})", RoomOptions{}));
    EXPECT_FALSE(net.KickPlayer(2));
}

TEST_F(Offline, ObjectsAreBuiltByTheFactoryAndDecidedHere) {
    for (ObjectScope scope : {ObjectScope::Player, ObjectScope::Room}) {
        NetworkView& view = Make(scope);
        EXPECT_EQ(view.gameObject().name(), "built:Items/Barrel");
        EXPECT_EQ(view.resourceName(), "Items/Barrel");
        EXPECT_TRUE(view.isMine());
        EXPECT_EQ(view.transform().position(), Vec3(4, 0, 2));
        EXPECT_EQ(net.FindView(view.viewId()), &view);
    }
}

TEST_F(Offline, CallsReachLocalReceiversInTheNextNetworkStage) {
    NetworkView& view = Make();
    struct Case {
        RpcTarget target;
        bool arrives;
    };
    // Others leaves out the sender, and offline there is nobody else, so Rpc accepts the call yet
    // no receiver runs.
    const Case cases[] = {{RpcTarget::All, true}, {RpcTarget::MasterClient, true}, {RpcTarget::Others, false}};
    for (const Case& c : cases) {
        calls.clear();
        ASSERT_TRUE(net.Rpc(view, "_Explode", c.target, {1, 2.0f}));
        EXPECT_TRUE(calls.empty()) << "delivered in the Network stage, not inside the call";
        engine.Frame();
        EXPECT_EQ(calls.size(), c.arrives ? 1u : 0u) << int(c.target);
    }
    calls.clear();
    // One argument, sent to and by the local actor 1, gives the string expected below.
    ASSERT_TRUE(net.RpcTo(view, "_Spawn", net.localPlayer().actorNumber, {3}));
    engine.Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"_Spawn/1/from 1"}));
}

TEST_F(Offline, CallsToAGoneObjectOrUnknownReceiverAreDroppedSafely) {
    NetworkView& view = Make();
    ASSERT_TRUE(net.Rpc(view, "_NoSuchReceiver", RpcTarget::All));
    ASSERT_TRUE(net.Rpc(view, "_Explode", RpcTarget::All));
    // Destroyed after both calls were accepted but before the frame that would deliver them, so
    // delivery finds the object gone.
    ASSERT_TRUE(net.Destroy(view));
    engine.Frame();
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(net.Rpc(*engine.CreateObject().AddComponent<NetworkView>().gameObject().GetComponent<NetworkView>(),
                         "_Explode", RpcTarget::All))
        << "a view the service did not create is not networked";
}

TEST_F(Offline, AFloodOfUndeliverableCallsLogsOnlyAFewLines) {
    NetworkView& view = Make();
    // Starts before the calls, so it sees lines written by Rpc as well as those written during the
    // frame.
    log::Capture capture;
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(net.Rpc(view, "_NoSuchReceiver", RpcTarget::All));
    engine.Frame();
    const std::string text = capture.Text();
    size_t lines = 0;
    // Searching on from at + 1 steps past the match just counted; without it the loop would find
    // the same one forever.
    for (size_t at = text.find("has no receiver"); at != std::string::npos; at = text.find("has no receiver", at + 1))
        ++lines;
    EXPECT_GE(lines, 1u) << "the first ones are still reported";
    EXPECT_LE(lines, 5u) << "a peer's repeats cannot fill the log";
}

TEST_F(Offline, DestroyAndLevelLoadsActAtOnce) {
    NetworkView& view = Make();
    // Saved first, so the lookup after Destroy does not have to read the destroyed view.
    uint32_t id = view.viewId();
    ASSERT_TRUE(net.Destroy(view));
    EXPECT_EQ(net.FindView(id), nullptr);
    engine.Frame();
    EXPECT_TRUE(net.LoadLevel("Shelter"));
    // No frame runs between LoadLevel and this check, which shows that the loader is called inside
    // LoadLevel.
    EXPECT_EQ(levels, (std::vector<std::string>{"Shelter"}));
    EXPECT_FALSE(net.LoadLevel(""));
}

TEST(NetworkNames, StatesAndCausesReadWell) {
    EXPECT_STREQ(ClientStateName(ClientState::ConnectedToServer), "ConnectedToServer");
    EXPECT_STREQ(ClientStateName(ClientState::Joined), "Joined");
    EXPECT_STREQ(DisconnectCauseName(DisconnectCause::Kicked), "kicked");
    EXPECT_EQ((NetPlayer{2, "Anna", false, false}).ToString(), "#2 'Anna'");
}

TEST(StreamReader, WrongKindOrMissingValueReadsAsFallbackAndFails) {
    NetArgs values = {Vec3(1, 2, 3), 1.5f};
    StreamReader in(values);
    EXPECT_EQ(in.Read<Vec3>(), Vec3(1, 2, 3));
    EXPECT_FALSE(in.failed());
    // The next value is 1.5f, so asking for an int gives the fallback -1 and sets the failed flag.
    EXPECT_EQ(in.Read<int32_t>(-1), -1) << "a float is not an int";
    EXPECT_TRUE(in.failed());
    // A second reader starts again at the first value with a failed flag of its own.
    StreamReader shortStream(values);
    shortStream.Read<Vec3>(), shortStream.Read<float>();
    // Both values are used up by now. The fallback is true because a plain default of false would
    // not show that it was returned.
    EXPECT_EQ(shortStream.Read<bool>(true), true);
    EXPECT_TRUE(shortStream.failed());
}

}  // namespace
}  // namespace hd::net
