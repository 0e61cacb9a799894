/*
 * Checks that formatted log lines reach both in-memory captures and the open log file, that
 * captures nest and receive lines from other threads, and that a failed open reports its path and
 * reason.
 */
#include "platform/core/log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace hd {
namespace {

TEST(Log, CaptureAndFileReceiveEveryLine) {
    // The process id keeps test runs going on at the same time out of each other's directory.
    auto dir = std::filesystem::temp_directory_path() / ("hd-log-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(log::OpenFile(dir / "log.txt"));
    {
        log::Capture capture;
        log::Info("loaded {} items", 3);
        log::Error("file {} is broken", "x.json");
        EXPECT_TRUE(capture.Contains("loaded 3 items"));
        EXPECT_TRUE(capture.Contains("file x.json is broken"));
    }
    // Closed before reading, so the check does not depend on lines still held in a buffer.
    log::CloseFile();
    std::ifstream in(dir / "log.txt");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("loaded 3 items"), std::string::npos);
    EXPECT_NE(text.str().find("x.json"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(Log, CaptureStopsWhenDestroyedAndToleratesThreads) {
    log::Capture outer;
    {
        log::Capture inner;
        std::thread worker([] {
            for (int i = 0; i < 100; ++i) log::Info("worker {}", i);
        });
        // Joining first guarantees that all 100 lines were logged before the check.
        worker.join();
        EXPECT_TRUE(inner.Contains("worker 99"));
    }
    // The inner capture is gone by now; its end must not cut off the outer one.
    log::Info("after");
    EXPECT_TRUE(outer.Contains("after"));
}

TEST(Log, OpenFileFailsForUnwritablePathSayingWhy) {
    auto opened = log::OpenFile("/proc/definitely/not/here/log.txt");
    ASSERT_FALSE(opened);
    EXPECT_NE(opened.error().find("/proc/definitely/not/here/log.txt: No such file or directory"), std::string::npos)
        << opened.error();
}

}  // namespace
}  // namespace hd
