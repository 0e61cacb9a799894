#pragma once
// Runs a program of the game (the game itself, the room server) as a user would, collecting
// what it printed. Every run is checked to have asked no host off this machine.
#include "support/remote_requests.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace hd::test {

struct ProgramRun {
    int exitCode;        ///< -1 when it did not exit normally
    std::string output;  ///< stdout and stderr
};

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The text after the first `prefix` in `log` up to the end of its line; "" when it is not there.
inline std::string LineAfter(const std::string& log, const std::string& prefix) {
    const size_t at = log.find(prefix);
    if (at == std::string::npos) return {};
    const size_t from = at + prefix.size();
    return log.substr(from, log.find('\n', from) - from);
}

/// `environment` is prefixed to the command ("A=1 B=2"); the run is killed after `timeoutSeconds`.
inline ProgramRun RunProgram(const std::string& program, const std::string& args, const std::string& environment = "",
                             int timeoutSeconds = 60) {
    static int runs = 0;
    const std::filesystem::path out = std::filesystem::temp_directory_path() /
                                      ("hd-program-out-" + std::to_string(::getpid()) + "-" + std::to_string(++runs));
    const std::string command = environment + " timeout " + std::to_string(timeoutSeconds) + " " + program + " " +
                                args + " >" + out.string() + " 2>&1";
    const int status = std::system(command.c_str());
    ProgramRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out)};
    std::filesystem::remove(out);
    for (const std::string& url : RemoteRequests(run.output))
        ADD_FAILURE() << program << " " << args << " asked a host off this machine: " << url;
    return run;
}

}  // namespace hd::test
