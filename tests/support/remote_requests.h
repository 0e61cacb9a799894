#pragma once
// Keeps every test on this machine: the network clock is turned off for the whole test
// program (and the game programs it starts) unless a test names a loopback server, and a
// logged request to any other host fails the running test.
#include <string>
#include <string_view>
#include <vector>

namespace hd::test {

/// The addresses of the "Network time: asking <url>" lines in `logText` whose host is not
/// 127.0.0.1, localhost or [::1].
std::vector<std::string> RemoteRequests(std::string_view logText);

}  // namespace hd::test
