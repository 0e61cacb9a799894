/*
 * Runs a throwaway PostgreSQL server for the tests, in a temporary folder and on a loopback port.
 * The constructor finds the installed tools, makes the folder, starts a watcher process, then
 * creates and starts the cluster; a step that fails leaves its reason in failure_ and ends the
 * set-up with running_ still false. Clean-up has two routes: Stop when the program ends normally,
 * the watcher when it dies. Tests share one cluster and keep apart by taking a new database each
 * time they call NewDatabase.
 */
#include "postgres_cluster.h"

#include "cloud/sql_connection.h"

#include <fmt/format.h>

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace hd::cloud::testing {
namespace {

std::string CommandOutput(const char* command) {
    // The pipe is closed by pclose on every way out. A command that fails to print anything gives
    // an empty string.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command, "r"), ::pclose);
    if (!pipe) return {};
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe.get())) text += buffer;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// Binding to port 0 lets the kernel pick a free port, and getsockname tells which. The socket is
// closed again so that the server can bind the port itself; 0 means no port was found.
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

/// Runs `args` (as the postgres user when we are root), output to `log`, waiting at most
/// `seconds`. True on exit code 0.
bool Run(const std::vector<std::string>& args, const std::filesystem::path& log, int seconds) {
    // PostgreSQL's server tools refuse to run as root, hence the switch to another user.
    const passwd* owner = ::geteuid() == 0 ? ::getpwnam("postgres") : nullptr;
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        ::dup2(out, 1);
        ::dup2(out, 2);
        // The group goes first: once the user id is given up, the process may no longer change its
        // group.
        if (owner && (::setgid(owner->pw_gid) != 0 || ::setuid(owner->pw_uid) != 0)) ::_exit(126);
        std::vector<char*> argv;
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::alarm(unsigned(seconds));  // a hung tool is killed
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // The alarm set in the child survives execv, so a tool that hangs dies by a signal, WIFEXITED
    // is false and the run counts as failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

PostgresCluster::PostgresCluster() {
    bindir_ = CommandOutput("pg_config --bindir 2>/dev/null");
    if (bindir_.empty() || !std::filesystem::exists(bindir_ + "/initdb")) {
        failure_ = "PostgreSQL's programs are not installed (scripts/install-deps installs postgresql and libpq-dev)";
        return;
    }
    char pattern[] = "/tmp/hd-postgres-XXXXXX";
    if (!::mkdtemp(pattern)) {
        failure_ = "cannot make a temporary folder";
        return;
    }
    folder_ = pattern;
    if (::geteuid() == 0) {
        // mkdtemp makes the folder for its creator alone, so the postgres user could not enter it
        // without this change of owner.
        const passwd* owner = ::getpwnam("postgres");
        if (!owner || ::chown(folder_.c_str(), owner->pw_uid, owner->pw_gid) != 0) {
            failure_ = "running as root, but there is no \"postgres\" user to own the cluster";
            return;
        }
    }
    // Started before initdb, so the folder is removed even if the program is killed halfway
    // through the set-up.
    StartWatcher();
    const std::filesystem::path log = folder_ / "log";
    const std::string data = (folder_ / "data").string();
    // "trust" lets the addresses from NewDatabase work without a password. Syncing to disk is
    // skipped here and by fsync=off below, since the data need not survive a crash.
    if (!Run({bindir_ + "/initdb", "-D", data, "-A", "trust", "-U", "hollowdeep", "-E", "UTF8", "--no-sync"}, log, 60)) {
        failure_ = "initdb failed: see " + log.string();
        return;
    }
    port_ = FreePort();
    const std::string options = fmt::format("-c listen_addresses=127.0.0.1 -p {} -k {} -c fsync=off", port_, folder_.string());
    // pg_ctl gives up waiting after 30 seconds, before the 40-second limit of Run, so it can still
    // log its own reason.
    if (!Run({bindir_ + "/pg_ctl", "-D", data, "-o", options, "-l", (folder_ / "server.log").string(), "-w", "-t", "30",
              "start"},
             log, 40)) {
        failure_ = "pg_ctl start failed: see " + log.string();
        return;
    }
    running_ = true;
}

PostgresCluster::~PostgresCluster() { Stop(); }

void PostgresCluster::StartWatcher() {
    // A crash, a sanitizer's abort or a kill of the test program skips every destructor and
    // exit handler: this process, in a session of its own, waits until the program is gone
    // (its end of the pipe closes) and then stops the cluster and removes its folder.
    int pipe[2];
    // Without O_CLOEXEC the server started later would inherit the write end, and the watcher
    // would not see it close when the program dies.
    if (::pipe2(pipe, O_CLOEXEC) != 0) return;
    const passwd* owner = ::geteuid() == 0 ? ::getpwnam("postgres") : nullptr;
    const uid_t uid = owner ? owner->pw_uid : ::geteuid();
    const gid_t gid = owner ? owner->pw_gid : ::getegid();
    // Built before the fork because it allocates memory. The semicolon makes rm run even when
    // there is no server to stop.
    const std::string script = fmt::format("'{}/pg_ctl' -D '{}/data' -m immediate -w -t 20 stop >/dev/null 2>&1; rm -rf '{}'",
                                           bindir_, folder_.string(), folder_.string());
    const pid_t watcher = ::fork();
    if (watcher == 0) {
        // Only async-signal-safe calls from here to exec: the test program has threads.
        ::close(pipe[1]);
        ::setsid();
        char byte;
        // Nothing is ever written to the pipe; read returns 0 once the last write end is closed.
        while (::read(pipe[0], &byte, 1) > 0) {
        }
        if (owner && (::setgid(gid) != 0 || ::setuid(uid) != 0)) ::_exit(126);
        ::execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipe[0]);
    if (watcher < 0) {
        ::close(pipe[1]);
        return;
    }
    watcher_ = watcher;
    watcherPipe_ = pipe[1];
}

// Can be called again without effect, as happens when both a caller and the destructor stop the
// cluster: each part resets its own field. The watcher is killed before its pipe is closed, or it
// would wake up and run its script alongside this function.
void PostgresCluster::Stop() {
    if (watcher_ > 0) {
        // Stopped here: the watcher has nothing left to do.
        ::kill(watcher_, SIGKILL);
        ::waitpid(watcher_, nullptr, 0);
        ::close(watcherPipe_);
        watcher_ = -1;
    }
    if (running_)
        Run({bindir_ + "/pg_ctl", "-D", (folder_ / "data").string(), "-m", "immediate", "-w", "-t", "20", "stop"},
            folder_ / "log", 30);
    running_ = false;
    if (!folder_.empty()) {
        std::error_code ec;
        // The error code form does not throw on a failed removal, which matters because the
        // destructor comes through here.
        std::filesystem::remove_all(folder_, ec);
        folder_.clear();
    }
}

std::string PostgresCluster::NewDatabase() {
    // The counter gives store_1, store_2 and so on, so no two calls on one cluster share a
    // database.
    const std::string name = fmt::format("store_{}", ++databases_);
    const std::string admin = fmt::format("postgresql://hollowdeep@127.0.0.1:{}/postgres", port_);
    if (auto connection = OpenPostgres(admin)) (void)(*connection)->Script("CREATE DATABASE " + name);
    return fmt::format("postgresql://hollowdeep@127.0.0.1:{}/{}", port_, name);
}

PostgresCluster& SharedCluster() {
    // The object is never deleted, so it is still valid when the exit handler stops it. The
    // handler runs after this initialiser has finished, so its call to SharedCluster just returns
    // the pointer.
    static PostgresCluster* cluster = [] {
        auto* made = new PostgresCluster();
        std::atexit([] { SharedCluster().Stop(); });
        return made;
    }();
    return *cluster;
}

}  // namespace hd::cloud::testing
