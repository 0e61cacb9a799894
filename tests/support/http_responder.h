#pragma once
// A one-answer HTTP server on 127.0.0.1 for tests: every request gets the same canned reply
// (or, when `silent`, is read and never answered, to exercise client timeouts).
#include <atomic>
#include <string>
#include <thread>

namespace hd::test {

class HttpResponder {
public:
    /// `reply` is sent as is: status line, headers, blank line and body.
    explicit HttpResponder(std::string reply, bool silent = false);
    ~HttpResponder();
    HttpResponder(const HttpResponder&) = delete;
    HttpResponder& operator=(const HttpResponder&) = delete;

    int port() const { return port_; }
    /// "http://127.0.0.1:<port>/"
    std::string url() const;
    /// Requests received so far.
    int requests() const { return requests_; }

    /// A reply with the given status line tail ("200 OK") and extra header lines.
    static std::string Reply(const std::string& status, const std::string& headerLines, const std::string& body = "");

private:
    void Serve();

    std::string reply_;
    bool silent_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> requests_{0};
    std::thread thread_;
};

}  // namespace hd::test
