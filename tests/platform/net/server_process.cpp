/*
 * Forks the server binary as a child process on a loopback port the server picks, and learns that
 * port by polling the log file the child was told to write. That temporary log links the two
 * processes: the constructor, the log readers and the wait helper read it from disk afresh, so
 * they see whatever has been written so far. The child's pid ties the rest together, with signals
 * and reaping going through it and memory and processor figures coming from its /proc entries.
 * Stopping clears the pid, and the destructor stops a child still held before deleting the log.
 */
#include "server_process.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace hd::net::testing {
namespace {

using Clock = std::chrono::steady_clock;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

ServerProcess::ServerProcess(std::vector<std::string> extraArgs) {
    char pattern[] = "/tmp/hd-server-log-XXXXXX";
    int fd = mkstemp(pattern);
    // mkstemp rewrites the X's in place and creates the file. Only the name is needed, as the
    // child opens the log itself, so this descriptor is closed.
    if (fd >= 0) close(fd);
    logPath_ = pattern;
    std::vector<std::string> args = {HD_SERVER_PATH, "--port", "0", "--bind", "127.0.0.1", "--log", logPath_};
    // Without a store of its own a test runs no services: the default store is the user's.
    if (std::find(extraArgs.begin(), extraArgs.end(), "--services") == extraArgs.end())
        args.insert(args.end(), {"--services", "off"});
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    pid_ = fork();
    if (pid_ == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        std::vector<char*> argv;
        // The pointers refer to the strings in args, which must stay unchanged until execv; the
        // null added after them ends the list.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process.
        _exit(127);
    }
    // The log names the port the server picked.
    const std::string marker = "Listening on 127.0.0.1:";
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline && running()) {
        std::string log = ReadAll(logPath_);
        // The newline must be there too, or a half-written line could yield 41 for port 41873.
        if (auto at = log.find(marker); at != std::string::npos && log.find('\n', at) != std::string::npos) {
            port_ = uint16_t(std::atoi(log.c_str() + at + marker.size()));
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

ServerProcess::~ServerProcess() {
    if (pid_ > 0) Stop(SIGTERM);
    std::error_code ignored;
    std::filesystem::remove(logPath_, ignored);
}

int ServerProcess::Stop(int signal) {
    if (pid_ <= 0) return -1;
    kill(pid_, signal);
    auto deadline = Clock::now() + std::chrono::seconds(5);
    int status = 0;
    pid_t done = 0;
    // Zero means the child still runs; its pid means it was reaped, and an error also ends the
    // loop.
    while ((done = waitpid(pid_, &status, WNOHANG)) == 0) {
        if (Clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            pid_ = -1;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
    // A child ended by a signal has no exit code, so it gives -1.
    return done > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool ServerProcess::running() const {
    if (pid_ <= 0) return false;
    int status = 0;
    return waitpid(pid_, &status, WNOHANG) == 0;
}

std::string ServerProcess::Log() const {
    return ReadAll(logPath_);
}

bool ServerProcess::WaitForLog(const std::string& needle, double seconds) const {
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    // The log is read at least once, even when seconds is 0.
    do {
        if (Log().find(needle) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (Clock::now() < deadline);
    return false;
}

long ServerProcess::ResidentKiB() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

double ServerProcess::CpuSeconds() const {
    std::string stat = ReadAll("/proc/" + std::to_string(pid_) + "/stat");
    // Fields after the command name (which may hold spaces): state is field 3, utime 14, stime 15.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14) ticks += std::atol(field.c_str());
    // Ticks become seconds: 150 user and 50 system ticks at 100 per second give 2.0.
    return double(ticks) / double(sysconf(_SC_CLK_TCK));
}

}  // namespace hd::net::testing
