// The services provider against a services port that takes connections and never answers:
// sign-in gives up (refused), and the rest of the run stays on the device without trying
// the services again, so reports and saves never wait on them, at quit neither.
#include "core/cloud_services.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

namespace hd {
namespace {

// Accepts connections, counts them and says nothing.
class MuteServices {
public:
    MuteServices() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(fd_, 16) == 0 && ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            while (!stop_) {
                pollfd wait{fd_, POLLIN, 0};
                if (::poll(&wait, 1, 20) <= 0) continue;
                if (const int taken = ::accept(fd_, nullptr, nullptr); taken >= 0)
                    held_.push_back(taken), ++accepted;
            }
        });
    }
    ~MuteServices() {
        stop_ = true;
        thread_.join();
        for (int fd : held_) ::close(fd);
        ::close(fd_);
    }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    std::atomic<int> accepted{0};

private:
    int fd_;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::vector<int> held_;
    std::thread thread_;
};

TEST(CloudServices, AfterASignInThatGotNoAnswerNothingTriesTheServicesAgain) {
    MuteServices mute;
    const auto folder = std::filesystem::path(::testing::TempDir()) / "hd-cloud-services-mute";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    {
        CloudServices services(mute.address(), folder / "device_key.pem", "",
                               [] { return std::string("Anna"); });
        std::optional<bool> signedIn;
        services.Authenticate([&](bool ok) { signedIn = ok; });
        services.Finish();
        ASSERT_EQ(signedIn, false);
        EXPECT_FALSE(services.IsAuthenticated());
        EXPECT_EQ(mute.accepted, 1);

        services.ReportAchievement("achievement_zombie_boss", 100);
        services.IncrementAchievement("achievement_zombie_boss", 1);
        services.ReportScore(7, "leaderboard_level");
        std::optional<bool> loaded, committed;
        services.LoadCloud([&](Result<cloud::RemoteCopy> copy) { loaded = bool(copy); });
        services.CommitCloud("QUJD", 0, false,
                             [&](Result<cloud::CommitAnswer> answer) { committed = bool(answer); });
        services.Finish();
        EXPECT_EQ(loaded, false);
        EXPECT_EQ(committed, false);
        EXPECT_EQ(mute.accepted, 1) << "a request after the refused sign-in tried the services again";
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace hd
