// The services provider against services that stop answering: a sign-in that gets no answer
// leaves the rest of the run on the device, and a link that breaks mid-run is not waited on
// by every queued request in turn, so reports and saves never hold the game, at quit neither.
#include "core/cloud_services.h"

#include "cloud/wire.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <list>
#include <mutex>
#include <thread>

namespace hd {
namespace {

using namespace std::chrono_literals;

// Speaks just enough of the services' messages (a challenge, any sign-in taken, "ok" to the
// rest) until it is muted; from then on it takes connections and says nothing.
class FakeServices {
public:
    explicit FakeServices(bool muted) : muted(muted), listener_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(listener_.fd(), 16) == 0 &&
            ::getsockname(listener_.fd(), reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
        accepter_ = std::thread([this] { Accept(); });
    }
    ~FakeServices() {
        stop_ = true;
        accepter_.join();
        for (std::thread& connection : connections_) connection.join();
    }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

    std::atomic<bool> muted;
    std::atomic<int> accepted{0};

private:
    void Accept() {
        while (!stop_) {
            pollfd wait{listener_.fd(), POLLIN, 0};
            if (::poll(&wait, 1, 20) <= 0) continue;
            cloud::Socket taken(::accept(listener_.fd(), nullptr, nullptr));
            if (!taken.open()) continue;
            ++accepted;
            connections_.emplace_back([this, socket = std::move(taken)]() mutable { Serve(socket); });
        }
    }
    void Serve(cloud::Socket& socket) {
        auto soon = [] { return std::chrono::steady_clock::now() + 50ms; };
        if (!muted) (void)cloud::SendMessage(socket, {{"op", "challenge"}, {"challenge", "AAAA"}}, soon());
        cloud::MessageReader reader;
        while (!stop_) {
            auto message = cloud::ReceiveMessage(socket, reader, soon());
            if (!message || muted) continue;
            const bool signIn = message->value("op", "") == "sign-in";
            (void)cloud::SendMessage(
                socket,
                signIn ? nlohmann::json{{"op", "signed-in"}, {"account", 1}} : nlohmann::json{{"op", "ok"}},
                soon());
        }
    }

    cloud::Socket listener_;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::list<std::thread> connections_;
    std::thread accepter_;
};

class CloudServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::unique_ptr<CloudServices> Provider(const FakeServices& services) {
        return std::make_unique<CloudServices>(
            services.address(), folder / "device_key.pem", "", [] { return std::string("Anna"); },
            ServicesTimeouts{1s, 300ms, 30s});
    }
    static bool SignIn(CloudServices& provider) {
        std::optional<bool> signedIn;
        provider.Authenticate([&](bool ok) { signedIn = ok; });
        provider.Finish();
        return signedIn.value_or(false);
    }
    /// Everything the game sends the services in a run; true when each load and commit failed.
    static bool QueueEveryRequestAndFinish(CloudServices& provider) {
        provider.ReportAchievement("achievement_zombie_boss", 100);
        provider.IncrementAchievement("achievement_zombie_boss", 1);
        provider.ReportScore(7, "leaderboard_level");
        std::optional<bool> loaded, committed;
        provider.LoadCloud([&](Result<cloud::RemoteCopy> copy) { loaded = bool(copy); });
        provider.CommitCloud("QUJD", 0, false,
                             [&](Result<cloud::CommitAnswer> answer) { committed = bool(answer); });
        provider.Finish();
        return loaded == false && committed == false;
    }

    std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "hd-cloud-services";
};

TEST_F(CloudServicesTest, AfterASignInThatGotNoAnswerNothingTriesTheServicesAgain) {
    FakeServices services(/*muted=*/true);
    auto provider = Provider(services);
    EXPECT_FALSE(SignIn(*provider));
    EXPECT_FALSE(provider->IsAuthenticated());
    EXPECT_EQ(services.accepted, 1);
    EXPECT_TRUE(QueueEveryRequestAndFinish(*provider));
    EXPECT_EQ(services.accepted, 1) << "a request after the refused sign-in tried the services again";
}

TEST_F(CloudServicesTest, ALinkThatStopsAnsweringMidRunIsNotWaitedOnByEveryRequest) {
    FakeServices services(/*muted=*/false);
    auto provider = Provider(services);
    ASSERT_TRUE(SignIn(*provider));
    services.muted = true;
    EXPECT_TRUE(QueueEveryRequestAndFinish(*provider));
    EXPECT_EQ(services.accepted, 1) << "each request after the first timed out signed in again";
}

}  // namespace
}  // namespace hd
