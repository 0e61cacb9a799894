/*
 * Relays datagrams between a client and a loopback server on a background thread, throwing some
 * away at random. The constructor opens a socket for each side, connects the server's side and
 * starts the thread last, so `Run` finds both descriptors ready. Replies go to the address that
 * last sent to the client's side, so nothing travels back before a client has spoken. The
 * destructor raises `stop_` and joins before it closes the sockets the thread polls.
 */
#include "support/lossy_udp_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>

namespace hd::test {
namespace {

sockaddr_in Loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

int BoundSocket() {
    const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0) return -1;
    sockaddr_in any = Loopback(0);
    if (bind(s, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) {
        close(s);
        return -1;
    }
    return s;
}

}  // namespace

LossyUdpProxy::LossyUdpProxy(uint16_t serverPort, double lossPercent, uint32_t seed) {
    front_ = BoundSocket();
    back_ = BoundSocket();
    if (front_ < 0 || back_ < 0) return;
    sockaddr_in server = Loopback(serverPort);
    if (connect(back_, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) return;
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    if (getsockname(front_, reinterpret_cast<sockaddr*>(&bound), &length) != 0) return;
    port_ = ntohs(bound.sin_port);
    thread_ = std::thread([this, lossPercent, seed] { Run(lossPercent, seed); });
}

LossyUdpProxy::~LossyUdpProxy() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (front_ >= 0) close(front_);
    if (back_ >= 0) close(back_);
}

void LossyUdpProxy::Run(double lossPercent, uint32_t seed) {
    std::mt19937 random(seed);
    // 30 percent becomes a probability of 0.3. Both directions draw from the one generator, so a
    // datagram's fate depends on arrival order as well as on the seed.
    std::bernoulli_distribution lose(lossPercent / 100.0);
    sockaddr_in client{};
    bool knowClient = false;
    uint8_t buffer[65536];
    pollfd fds[2] = {{front_, POLLIN, 0}, {back_, POLLIN, 0}};
    while (!stop_) {
        // The 5 ms timeout lets an idle relay notice `stop_`.
        if (poll(fds, 2, 5) <= 0) continue;
        if (fds[0].revents & POLLIN) {
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t n = recvfrom(front_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
            if (n >= 0) {
                client = from;
                knowClient = true;
                // A datagram whose send fails counts as neither dropped nor forwarded.
                if (lose(random)) ++toServerDropped_;
                else if (send(back_, buffer, size_t(n), 0) == n) ++toServerForwarded_;
            }
        }
        if (fds[1].revents & POLLIN) {
            const ssize_t n = recv(back_, buffer, sizeof buffer, 0);
            if (n >= 0 && knowClient) {
                if (lose(random)) ++toClientDropped_;
                else if (sendto(front_, buffer, size_t(n), 0, reinterpret_cast<sockaddr*>(&client), sizeof client) == n)
                    ++toClientForwarded_;
            }
        }
    }
}

}  // namespace hd::test
