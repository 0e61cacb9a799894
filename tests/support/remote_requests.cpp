/*
 * Turns logged clock requests that would leave the machine into test failures. A static
 * initializer sets the clock's environment variable and registers a googletest environment, whose
 * log sink passes each line to `RemoteRequests`; that cuts out the URLs and keeps those
 * `IsLoopback` rejects.
 */
#include "support/remote_requests.h"

#include "platform/core/log.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace hd::test {
namespace {

constexpr std::string_view kAsking = "Network time: asking ";

bool IsLoopback(std::string_view url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return true;  // no host to ask: the request cannot leave
    std::string_view rest = url.substr(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    // User information goes before the port is cut: "localhost:1@other" would otherwise end at its
    // first colon and pass as localhost.
    if (const size_t at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
    std::string_view host = rest;
    // A bracketed IPv6 host contains colons, so it ends at its ']' instead.
    if (host.starts_with('[')) {
        host = host.substr(0, host.find(']') + 1);
    } else if (const size_t colon = host.find(':'); colon != std::string_view::npos) {
        host = host.substr(0, colon);
    }
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

// Installed before any test runs; lives for the whole test program.
class NoRemoteHosts : public ::testing::Environment {
public:
    void SetUp() override {
        sink_ = log::AddSink([](log::Level, std::string_view line) {
            for (const std::string& url : RemoteRequests(line))
                ADD_FAILURE() << "a test asked a host off this machine: " << url;
        });
    }
    void TearDown() override { log::RemoveSink(sink_); }

private:
    int sink_ = -1;
};

// Runs before main, and a value already in the environment is kept. Googletest takes ownership of
// the registered object.
[[maybe_unused]] const bool installed = [] {
    ::setenv("HOLLOWDEEP_CLOCK_URL", "off", /*overwrite=*/0);
    ::testing::AddGlobalTestEnvironment(new NoRemoteHosts);
    return true;
}();

}  // namespace

std::vector<std::string> RemoteRequests(std::string_view logText) {
    std::vector<std::string> remote;
    for (size_t at = logText.find(kAsking); at != std::string_view::npos; at = logText.find(kAsking, at + 1)) {
        std::string_view url = logText.substr(at + kAsking.size());
        url = url.substr(0, url.find_first_of(" \r\n"));
        if (!IsLoopback(url)) remote.emplace_back(url);
    }
    return remote;
}

}  // namespace hd::test
