/*
 * Serves one fixed reply over loopback, or takes requests and never answers when silent. The
 * constructor opens the socket and starts a thread that handles connections one at a time; the
 * destructor raises the stop flag, joins the thread and only then closes the socket it was
 * polling.
 */
#include "http_responder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

namespace hd::test {

HttpResponder::HttpResponder(std::string reply, bool silent) : reply_(std::move(reply)), silent_(silent) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listenFd_ < 0) throw std::runtime_error("test responder: socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free one, which getsockname reads back for url().
    address.sin_port = 0;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listenFd_, 8) != 0)
        throw std::runtime_error("test responder: bind/listen failed");
    socklen_t length = sizeof address;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

HttpResponder::~HttpResponder() {
    stopping_ = true;
    thread_.join();
    ::close(listenFd_);
}

std::string HttpResponder::url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

// Each header line passed in must end with its own \r\n. A body of "hello" yields Content-Length:
// 5.
std::string HttpResponder::Reply(const std::string& status, const std::string& headerLines, const std::string& body) {
    return "HTTP/1.1 " + status + "\r\n" + headerLines + "Content-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

void HttpResponder::Serve() {
    std::vector<int> held;  // connections a silent responder keeps open without answering
    while (!stopping_) {
        pollfd waiting{listenFd_, POLLIN, 0};
        // The 20 ms limit lets an idle loop notice the stop flag soon.
        if (::poll(&waiting, 1, 20) <= 0) continue;
        const int fd = ::accept(listenFd_, nullptr, nullptr);
        if (fd < 0) continue;
        std::string request;
        char buffer[1024];
        // Reads up to the blank line that ends the headers; a request body is not waited for.
        while (request.find("\r\n\r\n") == std::string::npos) {
            pollfd readable{fd, POLLIN, 0};
            if (::poll(&readable, 1, 1000) <= 0) break;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request.append(buffer, size_t(n));
        }
        ++requests_;
        if (silent_) {
            held.push_back(fd);
            continue;
        }
        size_t sent = 0;
        while (sent < reply_.size()) {
            // MSG_NOSIGNAL turns a client that hung up into an error return instead of a SIGPIPE
            // that would end the test process.
            const ssize_t n = ::send(fd, reply_.data() + sent, reply_.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += size_t(n);
        }
        ::shutdown(fd, SHUT_WR);
        ::close(fd);
    }
    for (int fd : held) ::close(fd);
}

}  // namespace hd::test
