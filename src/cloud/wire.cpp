/*
 * Turns JSON messages into length-prefixed frames and moves them over non-blocking TCP sockets.
 * Connect, SendMessage and ReceiveMessage try the system call and, when it would block, poll until
 * the socket is ready or the deadline passes. The deadline is a point in time, so retries do not
 * extend it. A MessageReader belongs to one connection and must be kept between calls, since it
 * may hold the start of the next message.
 */
#include "cloud/wire.h"

#include <fmt/format.h>
#include <openssl/sha.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace hd::cloud {

std::string EncodeMessage(const nlohmann::json& message) {
    // Invalid UTF-8 in a string becomes the replacement character; the library's default would
    // throw here.
    const std::string body = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // The length counts the body without its own 4 bytes: {} is sent as 0, 0, 0, 2 and then two
    // characters.
    const uint32_t length = htonl(uint32_t(body.size()));
    std::string frame(reinterpret_cast<const char*>(&length), 4);
    return frame + body;
}

Result<std::optional<nlohmann::json>> MessageReader::Next() {
    if (buffer_.size() < 4) return std::optional<nlohmann::json>();
    uint32_t length = 0;
    std::memcpy(&length, buffer_.data(), 4);
    length = ntohl(length);
    // Tested before the body has arrived, so a huge length is refused at once and not waited for.
    // 65536 passes and 65537 fails. The bytes stay in the buffer, so later calls fail the same
    // way.
    if (length > maxMessageBytes) return Error{fmt::format("a message of {} bytes is over the limit", length)};
    if (buffer_.size() < 4 + size_t(length)) return std::optional<nlohmann::json>();
    // With exceptions off, bad JSON gives a discarded value, which is no object and so ends in the
    // error below. The frame is removed from the buffer either way.
    nlohmann::json message = nlohmann::json::parse(buffer_.begin() + 4, buffer_.begin() + 4 + length, nullptr, false);
    buffer_.erase(0, 4 + size_t(length));
    if (!message.is_object()) return Error{"a message is not a JSON object"};
    return std::optional<nlohmann::json>(std::move(message));
}

std::string Sha256Hex(std::string_view data) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
    std::string hex;
    for (unsigned char byte : digest) hex += fmt::format("{:02x}", byte);
    return hex;
}

// Bytes from 0x80 up fail whether char is signed (negative, below 0x20) or unsigned (above 0x7e).
// Line breaks and tabs fail too; empty text passes.
bool IsPrintableAscii(std::string_view text) {
    for (char c : text)
        if (c < 0x20 || c > 0x7e) return false;
    return true;
}

Socket& Socket::operator=(Socket&& other) noexcept {
    // Moving a socket onto itself would otherwise close the descriptor it is meant to keep. The
    // source is left at -1, so only one object closes it.
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

Socket::~Socket() { Close(); }

void Socket::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

namespace {

// Never negative, because poll takes a negative timeout as waiting forever. Once the deadline has
// passed the result is 0, and poll just looks once.
int MillisecondsLeft(Deadline deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return int(std::max<int64_t>(0, left.count()));
}

// True also when poll reports an error or a hang-up; the caller's next socket call then finds out
// which. After a signal the time left is worked out afresh.
bool WaitFor(int fd, short events, Deadline deadline) {
    for (;;) {
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, MillisecondsLeft(deadline));
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

}  // namespace

// Splits at the last colon, so a host may contain colons: "::1:8080" gives "::1" and 8080.
Result<std::pair<std::string, uint16_t>> SplitAddress(const std::string& address) {
    const size_t colon = address.rfind(':');
    if (colon == std::string::npos || colon == 0) return Error{fmt::format("\"{}\" is not HOST:PORT", address)};
    const std::string portText = address.substr(colon + 1);
    char* end = nullptr;
    const long port = std::strtol(portText.c_str(), &end, 10);
    // *end catches text after the digits, as in "80x". A number too big for long is clamped by
    // strtol and fails the range test.
    if (portText.empty() || *end || port < 1 || port > 65535) return Error{fmt::format("\"{}\": no port 1..65535", address)};
    return std::pair{address.substr(0, colon), uint16_t(port)};
}

Result<Socket> Connect(const std::string& address, Deadline deadline) {
    auto parts = SplitAddress(address);
    if (!parts) return Error{parts.error()};
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (int rc = ::getaddrinfo(parts->first.c_str(), std::to_string(parts->second).c_str(), &hints, &found); rc != 0)
        return Error{fmt::format("{}: {}", address, gai_strerror(rc))};
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> list(found, freeaddrinfo);
    std::string why = "no address";
    // Tries the addresses in the resolver's order and returns the first that connects. A failed
    // socket closes at the end of its round, and `why` keeps the latest recorded reason for the
    // final error.
    for (addrinfo* at = found; at; at = at->ai_next) {
        Socket socket(::socket(at->ai_family, at->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, at->ai_protocol));
        if (!socket.open()) continue;
        if (::connect(socket.fd(), at->ai_addr, at->ai_addrlen) == 0) return socket;
        if (errno != EINPROGRESS) {
            why = std::strerror(errno);
            continue;
        }
        if (!WaitFor(socket.fd(), POLLOUT, deadline)) {
            why = "no answer in time";
            continue;
        }
        // Writable only means the attempt has ended. SO_ERROR tells how: 0 is connected, anything
        // else is the errno of the failure.
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &length);
        if (error == 0) return socket;
        why = std::strerror(error);
    }
    return Error{fmt::format("cannot reach {}: {}", address, why)};
}

Result<void> SendMessage(Socket& socket, const nlohmann::json& message, Deadline deadline) {
    const std::string frame = EncodeMessage(message);
    std::string_view left = frame;
    while (!left.empty()) {
        // send may take only part of the frame, so the loop goes on with the rest. MSG_NOSIGNAL
        // makes a closed connection an EPIPE error here; without it SIGPIPE would by default end
        // the process.
        const ssize_t sent = ::send(socket.fd(), left.data(), left.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            left.remove_prefix(size_t(sent));
            continue;
        }
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(socket.fd(), POLLOUT, deadline)) continue;
        return Error{sent < 0 && errno != EAGAIN ? std::string("connection lost: ") + std::strerror(errno)
                                                 : std::string("connection too slow")};
    }
    return Ok();
}

Result<nlohmann::json> ReceiveMessage(Socket& socket, MessageReader& reader, Deadline deadline) {
    for (;;) {
        // The reader is asked before the socket: one recv can bring several messages, and waiting
        // first could time out with the answer already in the buffer.
        auto next = reader.Next();
        if (!next) return Error{next.error()};
        if (*next) return std::move(**next);
        if (!WaitFor(socket.fd(), POLLIN, deadline)) return Error{"no answer in time"};
        char buffer[16 * 1024];
        const ssize_t got = ::recv(socket.fd(), buffer, sizeof buffer, 0);
        if (got > 0) reader.Feed({buffer, size_t(got)});
        else if (got == 0) return Error{"the server closed the connection"};
        else if (errno != EINTR && errno != EAGAIN) return Error{std::string("connection lost: ") + std::strerror(errno)};
    }
}

}  // namespace hd::cloud
