#pragma once
// Starts the real hollowdeep-server on 127.0.0.1 with a free port, for multiplayer tests.
#include <string>
#include <sys/types.h>
#include <vector>

namespace hd::net::testing {

class ServerProcess {
public:
    /// Starts the server with `extraArgs` and waits (bounded) until it listens. Its game
    /// services are off unless `extraArgs` names a store with "--services".
    explicit ServerProcess(std::vector<std::string> extraArgs = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool running() const;
    /// Sends `signal` and waits (bounded) for the exit; returns the exit code, or -1 if it
    /// had to be killed or did not exit normally.
    int Stop(int signal);
    pid_t pid() const { return pid_; }
    uint16_t port() const { return port_; }
    /// Everything the server has logged so far.
    std::string Log() const;
    /// Waits up to `seconds` for a log line containing `needle`.
    bool WaitForLog(const std::string& needle, double seconds) const;
    /// Resident memory of the server process in KiB.
    long ResidentKiB() const;
    /// Processor time the server has used so far (user + system), in seconds.
    double CpuSeconds() const;

private:
    pid_t pid_ = -1;
    uint16_t port_ = 0;
    std::string logPath_;
};

}  // namespace hd::net::testing
