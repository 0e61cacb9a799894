/*
 * Sends UDP datagrams to a server on this machine from several loopback addresses and keeps count
 * of the traffic both ways. The constructor binds one non-blocking socket per address; Run mixes
 * fuzzed junk with connect requests over them, and Drain reads whatever has come back.
 * SendConnectFrom instead uses one unbound socket, opened on first use, and names the source
 * address per message. Callers should check ready() first, because Run and SendConnect index the
 * bound sockets. The counters live in the caller's FloodTotals and add up over calls.
 */
#include "flooder.h"

#include "fuzz_inputs.h"

#include <arpa/inet.h>
#include <cstring>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace hd::net::testing {

Flooder::Flooder(uint16_t port) {
    target_.sin_family = AF_INET;
    target_.sin_port = htons(port);
    target_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int i = 0; i < kAddresses; ++i) {
        // Non-blocking, so that Drain can stop when nothing is waiting and a full send buffer
        // leads to a retry instead of a stall.
        int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        if (fd < 0) continue;
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 1 + uint32_t(i));
        if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0)
            sockets_.push_back(fd);
        else
            close(fd);
    }
}

Flooder::~Flooder() {
    for (int fd : sockets_) close(fd);
    if (anySource_ >= 0) close(anySource_);
}

void Flooder::SendConnectFrom(uint32_t sourceHost, FloodTotals& totals, uint32_t connectId) {
    if (anySource_ < 0) anySource_ = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    // Relies on the connect request being the last entry of DatagramSeeds.
    Bytes forged = fuzz::DatagramSeeds().back();
    // Bytes 44 to 47 hold the connect id, written low byte first: id 1 becomes 01 00 00 00.
    for (size_t b = 0; b < 4; ++b) forged[44 + b] = uint8_t(connectId >> (8 * b));
    // The source address rides in IP_PKTINFO; every 127.x address is this machine's own.
    iovec io{forged.data(), forged.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr message{};
    message.msg_name = &target_;
    message.msg_namelen = sizeof target_;
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    // Finds the header through msg_control and msg_controllen, so both must be set before this
    // call.
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = IPPROTO_IP;
    header->cmsg_type = IP_PKTINFO;
    header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    // On sending, ipi_spec_dst is the local address to send from. Replies to it do not reach the
    // bound sockets, so Drain does not count them.
    info.ipi_spec_dst.s_addr = htonl(sourceHost);
    std::memcpy(CMSG_DATA(header), &info, sizeof info);
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (sendmsg(anySource_, &message, 0) > 0) {
            ++totals.datagrams;
            totals.bytesSent += forged.size();
            totals.connectBytes += forged.size();
            return;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

void Flooder::Run(size_t junk, size_t connects, FloodTotals& totals, uint32_t seed) {
    std::mt19937 random(seed);
    const std::vector<Bytes> seeds = fuzz::DatagramSeeds();
    // Spacing of the connects: 100000 junk and 1000 connects give 100. The max keeps the divisor
    // of the modulo below from being 0 when there are more connects than junk; then at most one
    // goes out per junk datagram.
    const size_t every = connects ? std::max<size_t>(1, junk / connects) : junk + 1;
    size_t connectsSent = 0;
    for (size_t i = 0; i < junk; ++i) {
        Send(sockets_[i % sockets_.size()], fuzz::NextInput(random, seeds), totals);
        if (i % every == 0 && connectsSent < connects) SendConnect(random() % sockets_.size(), totals, random()), ++connectsSent;
        if (i % 64 == 0) {
            // Emptying the receive buffers along the way keeps replies from being dropped
            // uncounted when a buffer fills up.
            Drain(totals);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }
}

void Flooder::SendConnect(size_t index, FloodTotals& totals, uint32_t connectId) {
    Bytes forged = fuzz::DatagramSeeds().back();
    for (size_t b = 0; b < 4; ++b) forged[44 + b] = uint8_t(connectId >> (8 * b));  // the connect id
    Send(sockets_[index], forged, totals);
    totals.connectBytes += forged.size();
}

void Flooder::Drain(FloodTotals& totals) {
    uint8_t buffer[4096];
    for (int fd : sockets_)
        for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) totals.bytesReceived += size_t(n);
}

void Flooder::Send(int fd, Bytes datagram, FloodTotals& totals) {
    // A zero-byte send returns 0, which the loop below would take for a failure, so an empty input
    // goes out as one zero byte.
    if (datagram.empty()) datagram.push_back(0);
    // Up to 100 tries with 100 microsecond pauses, so about 10 ms at the least before the datagram
    // is given up and left out of the totals.
    for (int attempt = 0; attempt < 100; ++attempt) {
        ssize_t n =
            sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&target_), sizeof target_);
        if (n > 0) {
            ++totals.datagrams;
            totals.bytesSent += size_t(n);
            return;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));  // socket buffer full
    }
}

}  // namespace hd::net::testing
