#pragma once
// Process-wide log: information and error lines to stderr and to a log file,
// with capture hooks so tests can read what was logged. Safe to call from any thread.
#include "platform/core/result.h"

#include <fmt/format.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace hd::log {

enum class Level { Info, Error };

using Sink = std::function<void(Level, std::string_view)>;

/// Also write every line to this file (appending). An error naming the file and the cause
/// when it cannot be opened.
Result<void> OpenFile(const std::filesystem::path& path);
void CloseFile();

/// Silences or restores the copy sent to stderr (the file and captures still get every line).
void SetStderr(bool enabled);

void Write(Level level, std::string_view line);

inline void Info(std::string_view line) { Write(Level::Info, line); }
inline void Error(std::string_view line) { Write(Level::Error, line); }

template <typename... Args>
void Info(fmt::format_string<Args...> format, Args&&... args) {
    Write(Level::Info, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void Error(fmt::format_string<Args...> format, Args&&... args) {
    Write(Level::Error, fmt::format(format, std::forward<Args>(args)...));
}

/// Adds a sink that receives every line until removed. Returns its id.
int AddSink(Sink sink);
void RemoveSink(int id);

/// Records every line while alive; for tests.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    /// All captured lines joined with '\n'.
    std::string Text() const;
    /// True if any captured line contains `needle`.
    bool Contains(std::string_view needle) const;
    void Clear();

private:
    struct State;
    std::shared_ptr<State> state_;
    int id_;
};

}  // namespace hd::log
