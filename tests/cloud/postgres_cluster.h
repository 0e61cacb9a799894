#pragma once
// A throwaway PostgreSQL cluster for the store tests: initdb and pg_ctl from
// `pg_config --bindir`, in a temporary folder, listening on 127.0.0.1 on a free port with its
// socket in the folder. Run as root, the cluster belongs to the "postgres" user (PostgreSQL
// refuses to run as root). Stopped and removed by the destructor and at exit, also after a
// failed test, and by a watcher process when the test program crashes or is killed.
#include <filesystem>
#include <string>

namespace hd::cloud::testing {

class PostgresCluster {
public:
    PostgresCluster();
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    bool running() const { return running_; }
    /// Why it did not start.
    const std::string& failure() const { return failure_; }
    /// A new empty database; its postgresql:// address.
    std::string NewDatabase();
    void Stop();

private:
    void StartWatcher();

    std::filesystem::path folder_;
    std::string bindir_;
    int port_ = 0;
    int databases_ = 0;
    bool running_ = false;
    std::string failure_;
    int watcher_ = -1;      ///< pid of the process that cleans up after a crash
    int watcherPipe_ = -1;  ///< closes (with this program) to wake it
};

/// One cluster per test program, started on first use.
PostgresCluster& SharedCluster();

}  // namespace hd::cloud::testing
